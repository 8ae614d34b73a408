package qav;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.net.URL;
import java.nio.ByteBuffer;
import java.nio.channels.SeekableByteChannel;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.Locale;
import java.util.TreeSet;
import java.util.regex.Pattern;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * Finds and loads the native library for {@link Native}, in this order: the
 * file that {@code zozudu.library.path} names; the copy that the jar carries
 * for this JVM, extracted into a cache folder only its user can write and
 * loaded while held against change; {@code System.loadLibrary} only when
 * the jar carries nothing for this JVM, or first (after the named file) when
 * {@code zozudu.library.system} is true. The system path comes last because
 * on Windows it holds the current directory and every PATH folder, where
 * anyone may leave a zozudu.dll.
 */
final class NativeLoader {
    static final String NAME = "zozudu";
    static final String LIBRARY_PATH_PROPERTY = "zozudu.library.path";
    static final String SYSTEM_PATH_PROPERTY = "zozudu.library.system";
    static final String DEBUG_PROPERTY = "zozudu.debug";
    /** Stands in for %LOCALAPPDATA% as the cache's parent; for tests. */
    static final String CACHE_DIR_PROPERTY = "zozudu.cache.dir";
    /** Copies for further class loaders of one JVM: folders 2 to this. */
    static final int MAX_COPIES = 64;

    private static final Pattern CARRIED = Pattern.compile("[a-z0-9]+-[a-z0-9-]+/(lib)?" + NAME + "\\.[a-z]+");

    private static volatile File loadedFile;
    private static volatile String loadedFrom;

    private final Jvm jvm;
    private final PrintStream debug;
    private final List<String> tried = new ArrayList<String>();

    NativeLoader(Jvm jvm, PrintStream debug) {
        this.jvm = jvm;
        this.debug = debug;
    }

    static void load() {
        boolean debugging = Boolean.parseBoolean(System.getProperty(DEBUG_PROPERTY));
        new NativeLoader(Jvm.current(), debugging ? System.err : null).run();
    }

    /** The file this class loader's Native is bound to, or null before it is. */
    static File loadedFile() {
        return loadedFile;
    }

    /** Where the loaded file came from, in words, or null before it is loaded. */
    static String loadedFrom() {
        return loadedFrom;
    }

    void run() {
        String named = System.getProperty(LIBRARY_PATH_PROPERTY);
        if (named == null) {
            note(LIBRARY_PATH_PROPERTY, "not set");
        } else if (loadNamed(named)) {
            return;
        }
        boolean systemFirst = Boolean.parseBoolean(System.getProperty(SYSTEM_PATH_PROPERTY));
        if (systemFirst && loadFromSystemPath()) {
            return;
        }

        String resource = jvm.resourcePath();
        byte[] library;
        try {
            library = readResource(resource);
        } catch (IOException e) {
            tried("the jar's " + resource, e.toString());
            throw failure(null);
        }
        if (library == null) {
            tried("the jar's " + resource, "not in the jar");
            if (!systemFirst && loadFromSystemPath()) {
                return;
            }
            throw failure(noLibraryFor(jvm, carried()));
        }

        if (!systemFirst) {
            note("java.library.path", "not searched: the jar carries " + resource + " (" + SYSTEM_PATH_PROPERTY
                    + "=true searches it first)");
        }
        String sha256 = sha256(library);
        CacheFolder.Owner owner = CacheFolder.Owner.current();
        for (CacheFolder parent : CacheFolder.candidates(jvm, owner)) {
            if (loadFromCache(parent, resource, library, sha256)) {
                return;
            }
        }
        throw failure(null);
    }

    private boolean loadNamed(String named) {
        String place = LIBRARY_PATH_PROPERTY + " " + named;
        File file = new File(named);
        if (!file.isFile()) {
            tried(place, "no such file");
            return false;
        }
        try {
            systemLoad(file);
        } catch (UnsatisfiedLinkError e) {
            tried(place, e.getMessage());
            return false;
        }
        loaded(file.getAbsoluteFile(), "named by " + LIBRARY_PATH_PROPERTY);
        return true;
    }

    // Newer JDKs flag System.load and loadLibrary as restricted; loading the
    // library is what this class is for.
    @SuppressWarnings("restricted")
    private boolean loadFromSystemPath() {
        String place = "System.loadLibrary on java.library.path (" + System.getProperty("java.library.path") + ")";
        try {
            System.loadLibrary(NAME);
        } catch (UnsatisfiedLinkError e) {
            tried(place, e.getMessage());
            return false;
        }
        loaded(onLibraryPath(), "System.loadLibrary, found on java.library.path");
        return true;
    }

    /** The file System.loadLibrary found: the first of java.library.path's folders that has it. */
    private static File onLibraryPath() {
        String fileName = System.mapLibraryName(NAME);
        for (String folder : System.getProperty("java.library.path", "").split(Pattern.quote(File.pathSeparator))) {
            File file = new File(folder, fileName);
            if (file.isFile()) {
                return file.getAbsoluteFile();
            }
        }
        return new File(fileName);
    }

    /**
     * The jar's library from one cache folder: the first copy there that
     * this class loader may load (copy 1 for the first class loader of the
     * JVM, 2 for the second, ...), written when missing or changed.
     */
    private boolean loadFromCache(CacheFolder parent, String resource, byte[] library, String sha256) {
        String refusal = parent.refusal();
        if (refusal != null) {
            tried("the cache folder " + parent.path(), "passed over: " + refusal);
            return false;
        }
        OpenOption[] held = heldOpenOptions(jvm, EXTENDED_OPEN_OPTION);
        if (held == null && parent.isFallback()) {
            tried("the cache folder " + parent.path(), "passed over: this JVM cannot hold a file against"
                    + " change (no " + EXTENDED_OPEN_OPTION + "), which a shared folder needs");
            return false;
        }
        if (held == null) {
            held = new OpenOption[] {StandardOpenOption.READ};
        }
        String fileName = resource.substring(resource.lastIndexOf('/') + 1);
        for (int number = 1; number <= MAX_COPIES; number++) {
            File copy = parent.copy(sha256, number, fileName);
            String place = "the jar's " + resource + " as " + copy;
            String unspellable = unspellable(jvm, copy.getPath());
            if (unspellable != null) {
                tried(place, "passed over: " + unspellable);
                return false;
            }
            Held outcome;
            try {
                String refused = parent.prepare(copy.getParentFile());
                if (refused != null) {
                    tried(place, "passed over: " + refused);
                    return false;
                }
                outcome = loadCopy(copy, library, sha256, held);
            } catch (IOException | InvalidPathException e) {
                // InvalidPathException: a folder name this file system cannot
                // hold, such as one with a NUL; it must not escape Native's
                // initialiser as anything but the one UnsatisfiedLinkError.
                tried(place, e.toString());
                return false;
            }
            if (outcome == Held.LOADED) {
                loaded(copy, "the jar's " + resource + ", copied to the cache");
                parent.removeStale(sha256, debug);
                return true;
            }
            if (outcome == Held.FAILED) {
                return false;
            }
            note(place, "in use by another class loader of this JVM");
        }
        tried("the cache folder " + parent.path(), "all " + MAX_COPIES + " copies are in use by other class loaders");
        return false;
    }

    private enum Held { LOADED, OTHER_CLASS_LOADER, FAILED }

    /**
     * Loads the copy while a handle holds it, after checking the bytes read
     * through that handle. On Windows the handle denies write and delete
     * sharing, so the file that was checked is the file that loads. The copy
     * is (re)written when it is missing or its bytes differ.
     */
    private Held loadCopy(File copy, byte[] library, String sha256, OpenOption[] held) throws IOException {
        for (int attempt = 0; attempt < 2; attempt++) {
            if (copy.isFile()) {
                SeekableByteChannel channel = Files.newByteChannel(copy.toPath(), held);
                try {
                    if (sha256.equals(sha256(readAll(channel)))) {
                        note("the cached " + copy, "its SHA-256 matches the jar's; loading it while held");
                        return loadHeld(copy);
                    }
                } finally {
                    channel.close();
                }
                note("the cached " + copy, "its bytes differ from the jar's; writing it again");
            }
            CacheFolder.write(copy, library, sha256);
        }
        tried("the jar's copy " + copy, "changed again while it was being loaded");
        return Held.FAILED;
    }

    private Held loadHeld(File copy) {
        try {
            systemLoad(copy);
            return Held.LOADED;
        } catch (UnsatisfiedLinkError e) {
            String message = String.valueOf(e.getMessage());
            if (message.contains("already loaded in another classloader")) {
                return Held.OTHER_CLASS_LOADER;
            }
            tried("the jar's copy " + copy, message);
            return Held.FAILED;
        }
    }

    @SuppressWarnings("restricted")
    private static void systemLoad(File file) {
        System.load(file.getAbsolutePath());
    }

    static final String EXTENDED_OPEN_OPTION = "com.sun.nio.file.ExtendedOpenOption";

    /**
     * How to open the copy while it is checked and loaded: on Windows,
     * denying other handles write and delete access (the JDK's
     * NOSHARE_WRITE and NOSHARE_DELETE, looked up by name because the jar
     * is built for Java 8 without them in its API), so that nobody can
     * replace it between the check and the load; null when this JVM lacks
     * them. Elsewhere a plain read: the folder's owner check does that job.
     */
    static OpenOption[] heldOpenOptions(Jvm jvm, String optionClass) {
        if (!jvm.isWindows()) {
            return new OpenOption[] {StandardOpenOption.READ};
        }
        try {
            Class<?> options = Class.forName(optionClass);
            return new OpenOption[] {StandardOpenOption.READ, option(options, "NOSHARE_WRITE"),
                option(options, "NOSHARE_DELETE")};
        } catch (ClassNotFoundException e) {
            return null;
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    private static OpenOption option(Class<?> options, String name) {
        for (Object constant : options.getEnumConstants()) {
            if (((Enum<?>) constant).name().equals(name)) {
                return (OpenOption) constant;
            }
        }
        throw new IllegalArgumentException(options.getName() + " has no " + name);
    }

    /**
     * Why a JVM cannot load a library from this path, or null when it can:
     * before Java 17, System.load on Windows passes the path through the
     * ANSI code page (sun.jnu.encoding), losing what that cannot spell.
     */
    static String unspellable(Jvm jvm, String path) {
        if (!jvm.isWindows() || jvm.feature() >= 17 || jvm.jnuEncoding == null) {
            return null;
        }
        Charset charset;
        try {
            charset = Charset.forName(jvm.jnuEncoding);
        } catch (IllegalArgumentException e) {
            return null;  // cannot tell; the load itself will say
        }
        if (charset.newEncoder().canEncode(path)) {
            return null;
        }
        return "Java " + jvm.javaVersion + " on Windows cannot load a path that its sun.jnu.encoding "
                + jvm.jnuEncoding + " cannot spell";
    }

    /** The reason for a JVM that the jar carries no library for. */
    static String noLibraryFor(Jvm jvm, List<String> carried) {
        String has = carried.isEmpty() ? "none" : join(carried);
        if (!jvm.isWindows()) {
            return NAME + " is a library for Windows; this JVM runs on " + jvm.osName + ", os.arch " + jvm.osArch
                    + " (looked for " + jvm.resourcePath() + "), and the jar carries: " + has;
        }
        return "The jar carries no " + NAME + " library for this JVM (os.arch " + jvm.osArch + ", looked for "
                + jvm.resourcePath() + "); it carries: " + has;
    }

    /** The libraries the jar holding this class carries, as resource paths. */
    private static List<String> carried() {
        TreeSet<String> found = new TreeSet<String>();
        try {
            URL location = NativeLoader.class.getProtectionDomain().getCodeSource().getLocation();
            File jar = new File(location.toURI());
            if (jar.isFile()) {
                ZipFile zip = new ZipFile(jar);
                try {
                    for (Enumeration<? extends ZipEntry> entries = zip.entries(); entries.hasMoreElements();) {
                        String entry = entries.nextElement().getName();
                        if (CARRIED.matcher(entry).matches()) {
                            found.add(entry);
                        }
                    }
                } finally {
                    zip.close();
                }
            }
        } catch (Exception e) {
            // No jar to list (classes in a folder, a custom class loader):
            // name what the release would carry, if present.
            for (String known : new String[] {"win32-x86", "win32-x86-64", "win32-aarch64"}) {
                if (NativeLoader.class.getResource("/" + known + "/" + NAME + ".dll") != null) {
                    found.add(known + "/" + NAME + ".dll");
                }
            }
        }
        return new ArrayList<String>(found);
    }

    /** The facts about the running JVM that choose and check what it loads. */
    static final class Jvm {
        final String osName;
        final String osArch;
        final String dataModel;
        final String javaVersion;
        final String jnuEncoding;

        Jvm(String osName, String osArch, String dataModel, String javaVersion, String jnuEncoding) {
            this.osName = osName;
            this.osArch = osArch;
            this.dataModel = dataModel;
            this.javaVersion = javaVersion;
            this.jnuEncoding = jnuEncoding;
        }

        static Jvm current() {
            return new Jvm(System.getProperty("os.name", ""), System.getProperty("os.arch", ""),
                    System.getProperty("sun.arch.data.model", ""),
                    System.getProperty("java.version", ""), System.getProperty("sun.jnu.encoding"));
        }

        boolean isWindows() {
            return osName.startsWith("Windows");
        }

        /** The Java feature release: 8 for "1.8.0_392", 17 for "17.0.15" or "17". */
        int feature() {
            String version = javaVersion.startsWith("1.") ? javaVersion.substring(2)
                    : javaVersion;
            int end = 0;
            while (end < version.length() && Character.isDigit(version.charAt(end))) {
                end++;
            }
            return end == 0 ? 0 : Integer.parseInt(version.substring(0, end));
        }

        /** The jar entry holding the library for this JVM. */
        String resourcePath() {
            String arch = osArch.toLowerCase(Locale.ROOT);
            boolean x86 = arch.equals("x86") || arch.matches("i[3-6]86");
            boolean amd64 = arch.equals("amd64") || arch.equals("x86_64");
            if (x86 || (amd64 && dataModel.equals("32"))) {
                arch = "x86";
            } else if (amd64) {
                arch = "x86-64";
            } else if (arch.equals("arm64")) {
                arch = "aarch64";
            }
            if (isWindows()) {
                return "win32-" + arch + "/" + NAME + ".dll";
            }
            String os = osName.toLowerCase(Locale.ROOT).replaceAll("[^a-z0-9]+", "");
            return os + "-" + arch + "/" + System.mapLibraryName(NAME);
        }
    }

    private void loaded(File file, String from) {
        loadedFile = file;
        loadedFrom = from;
        note("loaded " + file, from);
    }

    /** A place that did not serve, for the failure message and the debug output. */
    private void tried(String place, String why) {
        tried.add(place + ": " + why);
        note(place, why);
    }

    private void note(String what, String detail) {
        if (debug != null) {
            debug.println(NAME + ": " + what + ": " + detail);
        }
    }

    private static byte[] readResource(String resource) throws IOException {
        InputStream in = NativeLoader.class.getResourceAsStream("/" + resource);
        if (in == null) {
            return null;
        }
        try {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0;) {
                bytes.write(buffer, 0, n);
            }
            return bytes.toByteArray();
        } finally {
            in.close();
        }
    }

    private static byte[] readAll(SeekableByteChannel channel) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        ByteBuffer buffer = ByteBuffer.allocate(16384);
        while (channel.read(buffer) >= 0) {
            bytes.write(buffer.array(), 0, buffer.position());
            buffer.clear();
        }
        return bytes.toByteArray();
    }

    static String sha256(byte[] bytes) {
        try {
            StringBuilder hex = new StringBuilder(64);
            for (byte b : MessageDigest.getInstance("SHA-256").digest(bytes)) {
                hex.append(String.format("%02x", b & 0xff));
            }
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            throw new AssertionError("every Java platform has SHA-256", e);
        }
    }

    private static String join(List<String> parts) {
        StringBuilder joined = new StringBuilder();
        for (String part : parts) {
            joined.append(joined.length() == 0 ? "" : ", ").append(part);
        }
        return joined.toString();
    }

    private UnsatisfiedLinkError failure(String reason) {
        StringBuilder message = new StringBuilder();
        if (reason != null) {
            message.append(reason).append(". ");
        }
        message.append("Could not load the native library ").append(NAME).append("; tried:");
        for (String place : tried) {
            message.append("\n  ").append(place);
        }
        return new UnsatisfiedLinkError(message.toString());
    }
}
