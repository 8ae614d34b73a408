package qav;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.security.CodeSource;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * The library that the jar holding qav/Native.class carries for this JVM,
 * read from that jar file itself, never from another class-path entry:
 * its line of the table written at build time (qav/libraries.tsv:
 * resource, size, CRC32 and SHA-256 of each library, a line each) and the
 * entry's bytes. The SHA-256 names the cache folder; size and CRC32, which
 * the JDK computes without its security providers, tell damaged bytes from
 * the built ones. Being in the same jar, they guard against damage, not
 * against a deliberately edited jar: only a signature does that. One class
 * for the jar and its line, not one for each line: a class more costs a
 * start a fifth of a millisecond.
 */
final class JarLibrary {
    static final String TABLE = "qav/libraries.tsv";

    /** The jar, or null when the class does not come from a jar file. */
    final File jar;
    /** Why there is no jar, or null. */
    final String noJar;
    /** Every resource the table names. */
    final List<String> names;
    /** The resource for this JVM, or null when the jar carries none. */
    final String resource;
    final long size;
    final long crc32;
    final String sha256;

    /** The library with its table line's values, in the jar given (null: none). */
    JarLibrary(File jar, String resource, long size, long crc32, String sha256) {
        this(jar, null, new ArrayList<String>(), resource, size, crc32, sha256);
    }

    private JarLibrary(File jar, String noJar, List<String> names, String resource, long size, long crc32,
            String sha256) {
        this.jar = jar;
        this.noJar = noJar;
        this.names = names;
        this.resource = resource;
        this.size = size;
        this.crc32 = crc32;
        this.sha256 = sha256;
    }

    private static JarLibrary none(String noJar) {
        return new JarLibrary(null, noJar, new ArrayList<String>(), null, 0, 0, null);
    }

    /**
     * The resource as the jar holding the class carries it (resource null
     * when it does not); IOException when that jar cannot be read or its
     * table is malformed.
     */
    static JarLibrary of(Class<?> anchor, String resource) throws IOException {
        CodeSource source = anchor.getProtectionDomain().getCodeSource();
        URL location = source == null ? null : source.getLocation();
        if (location == null || !location.getProtocol().equals("file")) {
            return none("qav.Native does not come from a jar file (" + location + ")");
        }
        File jar = fileOf(location);
        if (jar == null) {
            return none("qav.Native comes from " + location + ", not a file");
        }
        if (!jar.isFile()) {
            return none("qav.Native comes from the folder " + jar + ", not a jar");
        }
        ZipFile zip = new ZipFile(jar);
        try {
            ZipEntry entry = zip.getEntry(TABLE);
            List<String> names = new ArrayList<String>();
            String[] line = null;
            if (entry != null) {
                InputStream in = zip.getInputStream(entry);
                try {
                    line = parse(new String(readAll(in, 1 << 16, entry.getSize()), "UTF-8"), resource, names);
                } finally {
                    in.close();
                }
            }
            if (line == null) {
                return new JarLibrary(jar, null, names, null, 0, 0, null);
            }
            return new JarLibrary(jar, null, names, line[0], Long.parseLong(line[1]), Long.parseLong(line[2], 16),
                    line[3]);
        } finally {
            zip.close();
        }
    }

    String fileName() {
        return resource.substring(resource.lastIndexOf('/') + 1);
    }

    /**
     * The file a file: URL names, as new File(url.toURI()) gives it, less
     * the first use of java.net.URI's parser: the path with its %XX escapes
     * read as UTF-8 (a class loader escapes nothing else), a host as a UNC
     * share, the slash before a Windows drive dropped. Null for an
     * escape that is not one.
     */
    static File fileOf(URL location) {
        String path = location.getPath();
        String host = location.getAuthority();
        if (isPlain(path) && (host == null || host.isEmpty()) && File.separatorChar == '/') {
            return new File(path);  // nothing to decode: the usual jar, at no cost of charsets at startup
        }
        byte[] bytes = new byte[path.length() * 3];
        int length = 0;
        for (int i = 0; i < path.length(); i++) {
            char c = path.charAt(i);
            if (c == '%') {
                int high = i + 2 < path.length() ? Character.digit(path.charAt(i + 1), 16) : -1;
                int low = high < 0 ? -1 : Character.digit(path.charAt(i + 2), 16);
                if (low < 0) {
                    return null;
                }
                bytes[length++] = (byte) (high << 4 | low);
                i += 2;
            } else {
                byte[] encoded = String.valueOf(c).getBytes(StandardCharsets.UTF_8);
                if (Character.isHighSurrogate(c) && i + 1 < path.length()) {
                    encoded = path.substring(i, i + 2).getBytes(StandardCharsets.UTF_8);
                    i++;
                }
                System.arraycopy(encoded, 0, bytes, length, encoded.length);
                length += encoded.length;
            }
        }
        String decoded = new String(bytes, 0, length, StandardCharsets.UTF_8);
        if (host != null && !host.isEmpty()) {
            decoded = "//" + host + decoded;
        } else if (File.separatorChar == '\\' && decoded.length() > 2 && decoded.charAt(0) == '/'
                && decoded.charAt(2) == ':') {
            decoded = decoded.substring(1);
        }
        return new File(decoded);
    }

    /** Whether the path has no escape and no character beyond ASCII: then it is the file's own path. */
    private static boolean isPlain(String path) {
        for (int i = 0; i < path.length(); i++) {
            char c = path.charAt(i);
            if (c == '%' || c >= 0x80) {
                return false;
            }
        }
        return true;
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
                    throw new IOException(TABLE + " has a line of other than 4 fields: " + line);
                }
                fields[i] = line.substring(at, tab);
                at = tab + 1;
            }
            if (!isSha256(fields[3]) || fields[0].indexOf("..") >= 0 || !isNumber(fields[1], 10, 18)
                    || !isNumber(fields[2], 16, 8)) {
                throw new IOException(TABLE + " has a malformed line: " + line);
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

    /** The library's bytes as the jar holds them (checked against the table as they are copied). */
    InputStream open() throws IOException {
        ZipFile zip = new ZipFile(jar);
        try {
            ZipEntry entry = zip.getEntry(resource);
            if (entry == null) {
                throw new IOException("the jar's table names " + resource + ", which the jar " + jar + " lacks");
            }
            InputStream in = zip.getInputStream(entry);
            try {
                // A byte more than the table says, so that a longer entry shows.
                return new ByteArrayInputStream(readAll(in, (int) Math.min(size + 1, Integer.MAX_VALUE - 1),
                        entry.getSize()));
            } finally {
                in.close();
            }
        } finally {
            zip.close();
        }
    }

    /**
     * At most limit bytes of the stream: what is beyond is left unread.
     * Read into one array of the size expected (the zip's own count, -1 for
     * none), grown only when more comes: growing from a small buffer copied
     * a library's bytes twice more and cost a first start more than the
     * inflating.
     */
    static byte[] readAll(InputStream in, int limit, long expected) throws IOException {
        byte[] bytes = new byte[expected >= 0 && expected <= limit ? (int) expected : Math.min(limit, 1 << 16)];
        int length = 0;
        while (length < limit) {
            if (length == bytes.length) {
                int next = in.read();
                if (next < 0) {
                    break;
                }
                bytes = Arrays.copyOf(bytes, (int) Math.min(limit, Math.max(1 << 12, 2L * length)));
                bytes[length++] = (byte) next;
                continue;
            }
            int n = in.read(bytes, length, bytes.length - length);
            if (n <= 0) {
                break;
            }
            length += n;
        }
        return length == bytes.length ? bytes : Arrays.copyOf(bytes, length);
    }
}
