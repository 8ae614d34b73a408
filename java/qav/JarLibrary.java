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
 * The libraries carried by the jar that holds qav/Native.class, read from
 * that jar file itself, never from another class-path entry: the table
 * written at build time (qav/libraries.tsv: resource, size, CRC32 and
 * SHA-256 of each, a line each) and the entries' bytes. The SHA-256 names
 * the cache folder; size and CRC32, which the JDK computes without its
 * security providers, tell damaged bytes from the built ones. Being in the
 * same jar, they guard against damage, not against a deliberately edited
 * jar: only a signature does that.
 */
final class JarLibrary {
    static final String TABLE = "qav/libraries.tsv";

    /** One line of the table. */
    static final class Carried {
        final String resource;
        final long size;
        final long crc32;
        final String sha256;

        Carried(String resource, long size, long crc32, String sha256) {
            this.resource = resource;
            this.size = size;
            this.crc32 = crc32;
            this.sha256 = sha256;
        }

        String fileName() {
            return resource.substring(resource.lastIndexOf('/') + 1);
        }
    }

    /** The jar, or null when the class does not come from a jar file. */
    final File jar;
    /** Why there is no jar, or null. */
    final String noJar;
    final List<Carried> carried;

    private JarLibrary(File jar, String noJar, List<Carried> carried) {
        this.jar = jar;
        this.noJar = noJar;
        this.carried = carried;
    }

    /** The jar holding the class, and its table; IOException when that jar cannot be read. */
    static JarLibrary of(Class<?> anchor) throws IOException {
        CodeSource source = anchor.getProtectionDomain().getCodeSource();
        URL location = source == null ? null : source.getLocation();
        if (location == null || !location.getProtocol().equals("file")) {
            return new JarLibrary(null, "qav.Native does not come from a jar file (" + location + ")",
                    new ArrayList<Carried>());
        }
        File jar = fileOf(location);
        if (jar == null) {
            return new JarLibrary(null, "qav.Native comes from " + location + ", not a file", new ArrayList<Carried>());
        }
        if (!jar.isFile()) {
            return new JarLibrary(null, "qav.Native comes from the folder " + jar + ", not a jar",
                    new ArrayList<Carried>());
        }
        ZipFile zip = new ZipFile(jar);
        try {
            ZipEntry entry = zip.getEntry(TABLE);
            List<Carried> carried = new ArrayList<Carried>();
            if (entry != null) {
                InputStream in = zip.getInputStream(entry);
                try {
                    parse(new String(readAll(in, 1 << 16, entry.getSize()), "UTF-8"), carried);
                } finally {
                    in.close();
                }
            }
            return new JarLibrary(jar, null, carried);
        } finally {
            zip.close();
        }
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

    static void parse(String table, List<Carried> into) throws IOException {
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
            if (!isSha256(fields[3]) || fields[0].indexOf("..") >= 0) {
                throw new IOException(TABLE + " has a malformed line: " + line);
            }
            try {
                into.add(new Carried(fields[0], Long.parseLong(fields[1]), Long.parseLong(fields[2], 16), fields[3]));
            } catch (RuntimeException e) {
                // NumberFormatException, not named: a caught type is loaded with the class.
                throw new IOException(TABLE + " has a malformed line: " + line);
            }
        }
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

    /** The table's line for the resource, or null when the jar carries nothing for it. */
    Carried find(String resource) {
        for (Carried library : carried) {
            if (library.resource.equals(resource)) {
                return library;
            }
        }
        return null;
    }

    List<String> names() {
        List<String> names = new ArrayList<String>();
        for (Carried library : carried) {
            names.add(library.resource);
        }
        return names;
    }

    /** The library's bytes as the jar holds them (checked against the table as they are copied). */
    InputStream open(Carried library) throws IOException {
        ZipFile zip = new ZipFile(jar);
        try {
            ZipEntry entry = zip.getEntry(library.resource);
            if (entry == null) {
                throw new IOException("the jar's table names " + library.resource + ", which the jar " + jar
                        + " lacks");
            }
            InputStream in = zip.getInputStream(entry);
            try {
                // A byte more than the table says, so that a longer entry shows.
                return new ByteArrayInputStream(readAll(in, (int) Math.min(library.size + 1, Integer.MAX_VALUE - 1),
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
