package qav;

import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.concurrent.ThreadLocalRandom;
import java.util.zip.CRC32;

/**
 * One copy of the jar's library in a trusted folder: written whole (a
 * partial file renamed into place), checked against the jar's table
 * through a handle held open until System.load returns, and loaded.
 *
 * <p>A class loader that binds a copy marks it with a shared lock on a
 * byte far beyond its end, kept as long as that class loader lives. The
 * JVM keeps one table of the locks all its class loaders hold, so a second
 * class loader learns that a copy is taken in this JVM from its attempt to
 * lock the same byte, without reading the copy; other processes are not
 * hindered, since the lock is shared and lies beyond the file's bytes.
 */
final class LibraryCopy {
    /** The byte whose lock marks a copy as bound to a class loader of this JVM. */
    static final long MARK = Long.MAX_VALUE - 1;

    /** The handles of the loaded copy, held while this class loader lives. */
    private static final List<FileChannel> HELD = new ArrayList<FileChannel>();

    enum Outcome { LOADED, TAKEN }

    private final FolderRule rule;
    private final JarLibrary jar;
    private final JarLibrary.Carried library;
    private final NativeLoader.Notes notes;

    LibraryCopy(FolderRule rule, JarLibrary jar, JarLibrary.Carried library, NativeLoader.Notes notes) {
        this.rule = rule;
        this.jar = jar;
        this.library = library;
        this.notes = notes;
    }

    /**
     * Loads the copy in the folder the walk stands at, (re)writing it when
     * it is missing or differs from the jar's; TAKEN when another class
     * loader of this JVM has it.
     */
    Outcome load(FolderRule.Walk folder, Path copy) throws IOException, FolderRule.Refused {
        for (int attempt = 0; attempt < 2; attempt++) {
            String refusal = folder.file(copy);
            boolean replace = refusal != FolderRule.MISSING;
            if (refusal == null) {
                Outcome outcome = loadIfWhole(copy, folder.fileKey());
                if (outcome != null) {
                    return outcome;
                }
                notes.note("the cached " + copy, "its bytes differ from the jar's; writing it again");
            } else if (refusal != FolderRule.MISSING) {
                notes.note("the cached " + copy, refusal + "; writing it again");
            }
            InputStream bytes = jar.open(library);
            try {
                write(rule, copy, bytes, library, replace);
            } finally {
                bytes.close();
            }
        }
        throw new FolderRule.Refused(copy + " changed again while it was being loaded");
    }

    /** Loads the copy when its bytes are the jar's; null when they are not. */
    private Outcome loadIfWhole(Path copy, Object key) throws IOException, FolderRule.Refused {
        OpenOption[] held = rule.held();
        FileChannel channel = FileChannel.open(copy, new HashSet<OpenOption>(Arrays.asList(held)));
        boolean keep = false;
        try {
            FileLock mark;
            try {
                mark = channel.tryLock(MARK, 1, true);
            } catch (OverlappingFileLockException e) {
                return Outcome.TAKEN;
            } catch (IOException e) {
                mark = null;  // a file system without locks: the load itself tells
            }
            if (!isWhole(channel, library)) {
                return null;
            }
            try {
                systemLoad(copy);
            } catch (UnsatisfiedLinkError e) {
                if (mark == null) {
                    notes.loadFailed(e);
                    return Outcome.TAKEN;
                }
                throw new FolderRule.Refused(String.valueOf(e.getMessage()));
            }
            Object after = rule.fileKey(copy);
            if (key != null && !key.equals(after)) {
                throw new FolderRule.Refused(copy + " was replaced while it was loaded (file " + key + ", then " + after
                        + ")");
            }
            synchronized (HELD) {
                HELD.add(channel);
            }
            keep = true;
            return Outcome.LOADED;
        } finally {
            if (!keep) {
                channel.close();
            }
        }
    }

    /** Whether the file's bytes are those the jar's table describes (size and CRC32). */
    static boolean isWhole(FileChannel channel, JarLibrary.Carried library) throws IOException {
        if (channel.size() != library.size) {
            return false;
        }
        CRC32 crc = new CRC32();
        ByteBuffer buffer = ByteBuffer.allocate(65536);
        long total = 0;
        for (int n; (n = channel.read(buffer)) > 0;) {
            crc.update(buffer.array(), 0, n);
            total += n;
            buffer.clear();
        }
        return total == library.size && crc.getValue() == library.crc32;
    }

    @SuppressWarnings("restricted")
    static void systemLoad(Path file) {
        System.load(file.toString());
    }

    /** The name of a partial copy: the copy's name, a random number, ".part". */
    static String partialName(String fileName) {
        return fileName + "." + (ThreadLocalRandom.current().nextLong() >>> 1) + ".part";
    }

    /** Whether the name is one partialName gives for the copy's name. */
    static boolean isPartial(String name, String fileName) {
        int digits = name.length() - fileName.length() - ".".length() - ".part".length();
        if (digits <= 0 || !name.startsWith(fileName + ".") || !name.endsWith(".part")) {
            return false;
        }
        for (int i = fileName.length() + 1; i < name.length() - ".part".length(); i++) {
            if (name.charAt(i) < '0' || name.charAt(i) > '9') {
                return false;
            }
        }
        return true;
    }

    /**
     * Writes the bytes as the copy: to a partial file in the same (trusted)
     * folder, checked against the table as they are written, then renamed
     * into place, so that no start ever sees a partial copy. Bytes that
     * differ from the table are refused, naming both. A missing copy is put
     * in place only if no other start has put one there meanwhile (a hard
     * link fails on an existing name), so that a copy another start is
     * loading is not renamed over; replace renames over one judged wrong.
     */
    static void write(FolderRule rule, Path copy, InputStream bytes, JarLibrary.Carried library, boolean replace)
            throws IOException, FolderRule.Refused {
        Path partial = copy.resolveSibling(partialName(copy.getFileName().toString()));
        boolean moved = false;
        try {
            CRC32 crc = new CRC32();
            long size = 0;
            FileChannel out = FileChannel.open(partial, new HashSet<OpenOption>(Arrays.asList(
                    StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS)),
                    rule.newFile());
            try {
                byte[] buffer = new byte[65536];
                for (int n; (n = bytes.read(buffer)) > 0;) {
                    crc.update(buffer, 0, n);
                    size += n;
                    ByteBuffer chunk = ByteBuffer.wrap(buffer, 0, n);
                    while (chunk.hasRemaining()) {
                        out.write(chunk);
                    }
                }
            } finally {
                out.close();
            }
            if (size != library.size || crc.getValue() != library.crc32) {
                throw new FolderRule.Refused(differs(library, size, crc.getValue(), partial));
            }
            if (!replace) {
                try {
                    Files.createLink(copy, partial);
                    return;  // the partial name goes in finally
                } catch (FileAlreadyExistsException e) {
                    return;  // another start's copy: checked as it is
                } catch (IOException e) {
                    // No hard links on this file system: renamed below.
                } catch (UnsupportedOperationException e) {
                    // Likewise.
                }
            }
            try {
                Files.move(partial, copy, StandardCopyOption.ATOMIC_MOVE);
                moved = true;
            } catch (IOException e) {
                // Windows refuses to replace a DLL that another process holds
                // or has loaded; that copy is checked as it is.
            }
        } finally {
            if (!moved) {
                Files.deleteIfExists(partial);
            }
        }
    }

    private static String differs(JarLibrary.Carried library, long size, long crc, Path written) {
        String sha256;
        try {
            InputStream in = Files.newInputStream(written, LinkOption.NOFOLLOW_LINKS);
            try {
                sha256 = JarLibrary.sha256(in);
            } finally {
                in.close();
            }
        } catch (IOException e) {
            sha256 = "(unreadable: " + e + ")";
        }
        return "the jar's " + library.resource + " is not the library it was built with: expected " + library.size
                + " bytes, CRC32 " + Long.toHexString(library.crc32) + ", SHA-256 " + library.sha256 + "; found "
                + size + " bytes, CRC32 " + Long.toHexString(crc) + ", SHA-256 " + sha256;
    }
}
