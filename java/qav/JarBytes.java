package qav;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.security.CodeSource;
import java.util.Arrays;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * A resource's bytes read from the jar file whose code source holds the
 * class given (qav.Native), never from another class-path entry, where a
 * folder such as "." may plant a library of the same name.
 */
final class JarBytes {
    private JarBytes() {
    }

    /**
     * The resource's bytes, at most one more than expected (so that a longer
     * entry shows); IOException when the class comes from no jar file or
     * the jar lacks the resource.
     */
    static InputStream open(Class<?> anchor, String resource, long expected) throws IOException {
        File jar = jarOf(anchor);
        ZipFile zip = new ZipFile(jar);
        try {
            ZipEntry entry = zip.getEntry(resource);
            if (entry == null) {
                throw new IOException("the jar's table names " + resource + ", which the jar " + jar + " lacks");
            }
            InputStream in = zip.getInputStream(entry);
            try {
                return new ByteArrayInputStream(readAll(in, (int) Math.min(expected + 1, Integer.MAX_VALUE - 1),
                        entry.getSize()));
            } finally {
                in.close();
            }
        } finally {
            zip.close();
        }
    }

    /** Why the class comes from no jar file to read bytes from, or null when it comes from one. */
    static String noJar(Class<?> anchor) {
        try {
            jarOf(anchor);
            return null;
        } catch (IOException e) {
            return e.getMessage();
        } catch (RuntimeException e) {
            return e.toString();
        }
    }

    /** The jar file the class comes from; IOException when it comes from none. */
    static File jarOf(Class<?> anchor) throws IOException {
        CodeSource source = anchor.getProtectionDomain().getCodeSource();
        URL location = source == null ? null : source.getLocation();
        if (location == null || !location.getProtocol().equals("file")) {
            throw new IOException("qav.Native does not come from a jar file (" + location + ")");
        }
        File jar = fileOf(location);
        if (jar == null) {
            throw new IOException("qav.Native comes from " + location + ", not a file");
        }
        if (!jar.isFile()) {
            throw new IOException("qav.Native comes from the folder " + jar + ", not a jar");
        }
        return jar;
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
