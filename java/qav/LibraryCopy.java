package qav;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.file.Path;
import java.util.List;
import java.util.zip.CRC32;

/**
 * One copy of the jar's library in a trusted folder: checked against the
 * jar's table through a handle held open until System.load returns, and
 * loaded; written (CopyWriter) from the jar's bytes (JarBytes) when it is
 * missing or wrong.
 *
 * <p>The table (LibraryTable: resource, size, CRC32 and SHA-256 of each
 * library the jar carries, a line each) is compiled into the classes when
 * the jar is made; the SHA-256 names the cache folder, and size and CRC32,
 * which the JDK computes without its security providers, tell damaged bytes
 * from the built ones. Being in the same jar, they guard against damage,
 * not against a deliberately edited jar: only a signature does that. A
 * start that finds its copy whole reads nothing of the jar, and the table
 * is read here, by a class every start loads, rather than by one of its
 * own, which would cost a start a class more. Where the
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

    /** The class whose jar carries the bytes (qav.Native), or null where none is read (tests). */
    private final Class<?> anchor;
    /** The jar's resource for this JVM, and its table line's size, CRC32 and SHA-256. */
    final String resource;
    final long size;
    final long crc32;
    final String sha256;
    private final FolderRule rule;
    private final Notes notes;

    /** Where Linux lists this process's mappings. */
    private static final String MAPS = "/proc/self/maps";

    /** This process's mappings, read once after a failed load (Linux). */
    private String maps;
    /** Why the last System.load that may have met a taken copy failed. */
    private UnsatisfiedLinkError lastLoadError;

    LibraryCopy(Class<?> anchor, String resource, long size, long crc32, String sha256, FolderRule rule,
            Notes notes) {
        this.anchor = anchor;
        this.resource = resource;
        this.size = size;
        this.crc32 = crc32;
        this.sha256 = sha256;
        this.rule = rule;
        this.notes = notes;
    }

    /** The copy of the table line's library, from the class's jar (line: parse's fields). */
    static LibraryCopy of(Class<?> anchor, String[] line, FolderRule rule, Notes notes) {
        return new LibraryCopy(anchor, line[0], Long.parseLong(line[1]), Long.parseLong(line[2], 16), line[3], rule,
                notes);
    }

    /**
     * The table's line for the resource (null when the jar carries none),
     * every resource it names added to names; IOException when it is
     * malformed.
     */
    static String[] tableLine(String resource, List<String> names) throws IOException {
        return parse(LibraryTable.LINES, resource, names);
    }

    /** The copy's file name: the resource's last part. */
    String fileName() {
        return resource.substring(resource.lastIndexOf('/') + 1);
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
            InputStream bytes = JarBytes.open(anchor, resource, size);
            try {
                CopyWriter.write(rule, copy, bytes, this, refusal != FolderRule.MISSING);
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
            if (!isWhole(in)) {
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
            if (!isWhole(Channels.newInputStream(channel))) {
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
    boolean isWhole(InputStream in) throws IOException {
        CRC32 crc = new CRC32();
        byte[] buffer = new byte[65536];
        long total = 0;
        for (int n; (n = in.read(buffer)) > 0 && total <= size;) {
            crc.update(buffer, 0, n);
            total += n;
        }
        return total == size && crc.getValue() == crc32;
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

    /**
     * Checks every line of the table, adds each resource to the names, and
     * answers the fields of the resource's line (null when there is none).
     */
    static String[] parse(String table, String resource, List<String> names) throws IOException {
        String[] found = null;
        for (int start = 0; start < table.length();) {
            int end = table.indexOf('\n', start);
            String line = table.substring(start, end < 0 ? table.length() : end);
            start = end < 0 ? table.length() : end + 1;
            if (line.isEmpty()) {
                continue;
            }
            String[] fields = new String[4];
            int at = 0;
            for (int i = 0; i < 4; i++) {
                int tab = i == 3 ? line.length() : line.indexOf('\t', at);
                if (tab < 0) {
                    throw new IOException("the table of libraries has a line of other than 4 fields: " + line);
                }
                fields[i] = line.substring(at, tab);
                at = tab + 1;
            }
            if (!isSha256(fields[3]) || fields[0].indexOf("..") >= 0 || !isNumber(fields[1], 10, 18)
                    || !isNumber(fields[2], 16, 8)) {
                throw new IOException("the table of libraries has a malformed line: " + line);
            }
            names.add(fields[0]);
            if (found == null && fields[0].equals(resource)) {
                found = fields;
            }
        }
        return found;
    }

    /** 1 to most digits of the radix (10: decimal; 16: lower-case hexadecimal). */
    private static boolean isNumber(String text, int radix, int most) {
        if (text.isEmpty() || text.length() > most) {
            return false;
        }
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (!((c >= '0' && c <= '9') || (radix == 16 && c >= 'a' && c <= 'f'))) {
                return false;
            }
        }
        return true;
    }

    /** 64 lower-case hexadecimal digits: the name of a version's cache folder. */
    static boolean isSha256(String name) {
        if (name.length() != 64) {
            return false;
        }
        for (int i = 0; i < 64; i++) {
            char c = name.charAt(i);
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
                return false;
            }
        }
        return true;
    }
}
