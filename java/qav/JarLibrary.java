package qav;

import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;

/**
 * The library that the jar holding qav/Native.class carries for this JVM:
 * its line of the table fixed into the classes when the jar was made
 * (LibraryTable: resource, size, CRC32 and SHA-256 of each library, a line
 * each), and its bytes, read from that jar file itself, never from another
 * class-path entry (JarBytes). The SHA-256 names the cache folder; size and
 * CRC32, which the JDK computes without its security providers, tell
 * damaged bytes from the built ones. Being in the same jar, they guard
 * against damage, not against a deliberately edited jar: only a signature
 * does that. A start that finds its copy whole reads nothing of the jar.
 */
final class JarLibrary {
    /** The class whose jar carries the bytes, or null where none is read (tests). */
    final Class<?> anchor;
    /** Every resource the table names. */
    final List<String> names;
    /** The resource for this JVM, or null when the jar carries none. */
    final String resource;
    final long size;
    final long crc32;
    final String sha256;

    /** The library with its table line's values, carried by the class's jar (null: none). */
    JarLibrary(Class<?> anchor, String resource, long size, long crc32, String sha256) {
        this(anchor, new ArrayList<String>(), resource, size, crc32, sha256);
    }

    private JarLibrary(Class<?> anchor, List<String> names, String resource, long size, long crc32,
            String sha256) {
        this.anchor = anchor;
        this.names = names;
        this.resource = resource;
        this.size = size;
        this.crc32 = crc32;
        this.sha256 = sha256;
    }

    /**
     * The resource as the table of the jar holding the class names it
     * (resource null when it does not); IOException for a malformed table.
     */
    static JarLibrary of(Class<?> anchor, String resource) throws IOException {
        List<String> names = new ArrayList<String>();
        String[] line = parse(LibraryTable.LINES, resource, names);
        if (line == null) {
            return new JarLibrary(anchor, names, null, 0, 0, null);
        }
        return new JarLibrary(anchor, names, line[0], Long.parseLong(line[1]), Long.parseLong(line[2], 16), line[3]);
    }

    String fileName() {
        return resource.substring(resource.lastIndexOf('/') + 1);
    }

    /** Why the class comes from no jar file to read the bytes from, or null when it comes from one. */
    String noJar() {
        try {
            JarBytes.jarOf(anchor);
            return null;
        } catch (IOException e) {
            return e.getMessage();
        } catch (RuntimeException e) {
            return e.toString();
        }
    }

    /** The library's bytes as the jar holds them (checked against the table as they are copied). */
    InputStream open() throws IOException {
        return JarBytes.open(anchor, resource, size);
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
