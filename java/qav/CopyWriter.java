package qav;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.channels.Channels;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.security.MessageDigest;
import java.util.HashSet;
import java.util.Set;
import java.util.zip.CRC32;

/**
 * Writes the jar's library as a copy in a trusted folder, whole or not at
 * all: to a partial file beside it, checked against the jar's table as it
 * is written, then put in place under the copy's name.
 */
final class CopyWriter {
    private CopyWriter() {
    }

    /**
     * The name of a partial copy: the copy's name, a number of this writer's
     * own, ".part". The folder is trusted, so the number need only differ
     * from other writers' (the clock and an object's identity) and never be
     * unpredictable; a name met twice fails to be made, never shared.
     * Neither Random's nor SecureRandom's start-up is paid for it.
     */
    static String partialName(String fileName) {
        long number = System.nanoTime() ^ ((long) System.identityHashCode(new Object()) << 31);
        return fileName + "." + (number >>> 1) + ".part";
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
    static void write(FolderRule rule, Path copy, InputStream bytes, LibraryCopy library, boolean replace)
            throws IOException, FolderRule.Refused {
        Path partial = copy.resolveSibling(partialName(copy.getFileName().toString()));
        boolean moved = false;
        try {
            CRC32 crc = new CRC32();
            long size = 0;
            Set<OpenOption> create = new HashSet<OpenOption>();
            create.add(StandardOpenOption.CREATE_NEW);
            create.add(StandardOpenOption.WRITE);
            create.add(LinkOption.NOFOLLOW_LINKS);
            OutputStream out = Channels.newOutputStream(Files.newByteChannel(partial, create, rule.newFile()));
            try {
                byte[] buffer = new byte[65536];
                for (int n; (n = bytes.read(buffer)) > 0;) {
                    crc.update(buffer, 0, n);
                    size += n;
                    out.write(buffer, 0, n);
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

    private static String differs(LibraryCopy library, long size, long crc, Path written) {
        String sha256;
        try {
            InputStream in = Files.newInputStream(written, LinkOption.NOFOLLOW_LINKS);
            try {
                sha256 = sha256(in);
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

    /** The SHA-256 of the bytes, in hexadecimal; only to name bytes that are refused. */
    static String sha256(InputStream in) throws IOException {
        try {
            MessageDigest digest = MessageDigest.getInstance("SHA-256");
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0;) {
                digest.update(buffer, 0, n);
            }
            StringBuilder hex = new StringBuilder(64);
            for (byte b : digest.digest()) {
                hex.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
            }
            return hex.toString();
        } catch (IOException e) {
            throw e;
        } catch (Exception e) {
            // NoSuchAlgorithmException, not named: a caught type is loaded with the class.
            return "(no SHA-256 in this JVM)";
        }
    }
}
