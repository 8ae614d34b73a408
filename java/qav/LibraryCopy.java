package qav;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.file.Path;
import java.util.zip.CRC32;

/**
 * One copy of the jar's library in a trusted folder: checked against the
 * jar's table through a handle held open until System.load returns, and
 * loaded; written (CopyWriter) when it is missing or wrong. Where the
 * system can deny others write access to an open file (Windows) the handle
 * does (HeldCopy); elsewhere the trusted folders keep anyone else from
 * replacing the copy, and its file key, read before the check and after
 * the load, shows that nobody did.
 *
 * <p>A second class loader of this JVM finds copy 1 taken (the JDK loads a
 * library into one class loader only) and moves on to copy 2 and so on. On
 * Linux the load of a taken copy fails, and this process's mappings
 * (/proc/self/maps), read once then, tell a taken copy from a broken one
 * and name every other copy taken, which is then passed over unread: a
 * first start reads no mappings, a further class loader checks two copies
 * at most. Elsewhere the class loader holding a copy marks it with a lock
 * that a later one meets before reading it (HeldCopy).
 */
final class LibraryCopy {
    /** Copies for further class loaders of one JVM: the numbered folders 2 to this in the version's folder. */
    static final int MAX_COPIES = 64;

    private final FolderRule rule;
    private final JarLibrary library;
    private final Notes notes;

    /** Where Linux lists this process's mappings. */
    private static final String MAPS = "/proc/self/maps";

    /** This process's mappings, read once after a failed load (Linux). */
    private String maps;
    /** Why the last System.load that may have met a taken copy failed. */
    private UnsatisfiedLinkError lastLoadError;

    LibraryCopy(FolderRule rule, JarLibrary library, Notes notes) {
        this.rule = rule;
        this.library = library;
        this.notes = notes;
    }

    /**
     * Loads the copy in the folder the walk stands at, (re)writing it when
     * it is missing or differs from the jar's: true when it is loaded, false
     * when another class loader of this JVM has it.
     */
    boolean load(FolderRule folder, Path copy) throws IOException, FolderRule.Refused {
        for (int attempt = 0; attempt < 2; attempt++) {
            String refusal = folder.file(copy);
            if (refusal == null) {
                Boolean loaded = loadIfWhole(copy, folder.fileKey());
                if (loaded != null) {
                    return loaded.booleanValue();
                }
                notes.note("the cached " + copy, "its bytes differ from the jar's; writing it again");
            } else if (refusal != FolderRule.MISSING) {
                notes.note("the cached " + copy, refusal + "; writing it again");
            }
            InputStream bytes = library.open();
            try {
                CopyWriter.write(rule, copy, bytes, library, refusal != FolderRule.MISSING);
            } finally {
                bytes.close();
            }
        }
        throw new FolderRule.Refused(copy + " changed again while it was being loaded");
    }

    /** Loads the copy when its bytes are the jar's (true; false: taken); null when they are not. */
    private Boolean loadIfWhole(Path copy, Object key) throws IOException, FolderRule.Refused {
        // Without a list of mappings, every class loader marks its copy with a lock (HeldCopy).
        if (rule.held() != null || !new File(MAPS).exists()) {
            return loadIfWholeHeld(copy, key);
        }
        if (maps != null && mapped(copy).booleanValue()) {
            return Boolean.FALSE;  // another class loader's, as the mappings read after a failed load say
        }
        FileInputStream in = new FileInputStream(copy.toFile());
        try {
            if (!isWhole(in, library)) {
                return null;
            }
            if (!load(copy, key, true)) {
                // Taken by another class loader of this JVM, or no library: the mappings,
                // read afresh since another class loader may have loaded it just now, tell which.
                maps = null;
                Boolean mapped = mapped(copy);
                if (mapped == null) {
                    return loadIfWholeHeld(copy, key);
                }
                if (mapped.booleanValue()) {
                    return Boolean.FALSE;
                }
                throw new FolderRule.Refused(String.valueOf(lastLoadError.getMessage()));
            }
            return Boolean.TRUE;
        } finally {
            in.close();
        }
    }

    /** Checks and loads the copy through a channel that marks it as this class loader's (HeldCopy). */
    private Boolean loadIfWholeHeld(Path copy, Object key) throws IOException, FolderRule.Refused {
        boolean[] marked = {false};
        FileChannel channel = HeldCopy.open(rule, copy, marked);
        if (channel == null) {
            return Boolean.FALSE;
        }
        boolean keep = false;
        try {
            if (!isWhole(Channels.newInputStream(channel), library)) {
                return null;
            }
            if (!load(copy, key, !marked[0])) {
                return Boolean.FALSE;
            }
            HeldCopy.keep(channel);
            keep = true;
            return Boolean.TRUE;
        } finally {
            if (!keep) {
                channel.close();
            }
        }
    }

    /** Whether the bytes are those the jar's table describes (size and CRC32). */
    static boolean isWhole(InputStream in, JarLibrary library) throws IOException {
        CRC32 crc = new CRC32();
        byte[] buffer = new byte[65536];
        long total = 0;
        for (int n; (n = in.read(buffer)) > 0 && total <= library.size;) {
            crc.update(buffer, 0, n);
            total += n;
        }
        return total == library.size && crc.getValue() == library.crc32;
    }

    /**
     * Loads the checked copy; false when it failed where another class
     * loader of this JVM may hold it (nothing else tells so then).
     */
    private boolean load(Path copy, Object key, boolean mayBeTaken) throws IOException, FolderRule.Refused {
        try {
            systemLoad(copy);
        } catch (UnsatisfiedLinkError e) {
            if (mayBeTaken) {
                lastLoadError = e;
                notes.loadFailed(e);
                return false;
            }
            throw new FolderRule.Refused(String.valueOf(e.getMessage()));
        }
        Object after = rule.fileKey(copy);
        if (key != null && !key.equals(after)) {
            throw new FolderRule.Refused(copy + " was replaced while it was loaded (file " + key + ", then " + after
                    + ")");
        }
        return true;
    }

    @SuppressWarnings("restricted")
    static void systemLoad(Path file) {
        System.load(file.toString());
    }

    /**
     * Whether this process has the file mapped, as Linux lists it in
     * /proc/self/maps: then a class loader of this JVM has loaded it. Null
     * where there is no such list.
     */
    private Boolean mapped(Path copy) {
        if (maps == null) {
            try {
                FileInputStream in = new FileInputStream(MAPS);
                try {
                    maps = new String(JarBytes.readAll(in, 64 << 20, -1), "UTF-8");
                } finally {
                    in.close();
                }
            } catch (IOException e) {
                return null;
            }
        }
        return maps.indexOf(" " + copy + "\n") >= 0 || maps.indexOf(" " + copy + " (deleted)\n") >= 0;
    }

    /**
     * Whether the cache's zozudu folder may hold anything to sweep: another
     * name beside this version's folder, or one beside the copy and the
     * numbered folders in it. Asked with java.io alone, so that the usual
     * start, which finds nothing, pays for no more.
     */
    static boolean mayHoldLeftovers(Path root, String sha256, String fileName) {
        String[] versions = root.toFile().list();
        if (versions == null || versions.length != 1 || !versions[0].equals(sha256)) {
            return versions != null;
        }
        String[] names = root.resolve(sha256).toFile().list();
        for (String name : names == null ? new String[0] : names) {
            if (!name.equals(fileName) && !isCopyNumber(name)) {
                return true;
            }
            if (isCopyNumber(name)) {
                String[] inside = root.resolve(sha256).resolve(name).toFile().list();
                if (inside == null || inside.length != 1 || !inside[0].equals(fileName)) {
                    return true;
                }
            }
        }
        return false;
    }

    /** A numbered copy folder's name: 2 to MAX_COPIES, without leading zeros. */
    static boolean isCopyNumber(String name) {
        if (name.isEmpty() || name.length() > 2 || name.charAt(0) == '0') {
            return false;
        }
        for (int i = 0; i < name.length(); i++) {
            if (name.charAt(i) < '0' || name.charAt(i) > '9') {
                return false;
            }
        }
        int number = Integer.parseInt(name);
        return number >= 2 && number <= MAX_COPIES;
    }
}
