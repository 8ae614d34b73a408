package qav;

import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Properties;

/**
 * Finds and loads the native library for {@link Native}, in this order: the
 * file that {@code zozudu.library.path} names; the copy that the jar
 * carries for this JVM, copied into a folder only its user can change (the
 * user's own cache, else a fresh folder of its own in the shared temporary
 * folder) and loaded while held against change; {@code System.loadLibrary}
 * only when the jar carries nothing for this JVM, or first (after the named
 * file) when {@code zozudu.library.system} is true. The system path comes last
 * because on Windows it holds the current directory and every PATH folder,
 * where anyone may leave a zozudu.dll. Whatever goes wrong at one place is
 * that place's reason in the one UnsatisfiedLinkError that ends the search.
 */
final class NativeLoader {
    static final String NAME = JvmFacts.LIBRARY;
    static final String LIBRARY_PATH_PROPERTY = "zozudu.library.path";
    static final String SYSTEM_PATH_PROPERTY = "zozudu.library.system";
    static final String DEBUG_PROPERTY = "zozudu.debug";
    /** Stands in for the user's cache folder as the copy's parent. */
    static final String CACHE_DIR_PROPERTY = "zozudu.cache.dir";
    static final int MAX_COPIES = LibraryCopy.MAX_COPIES;

    private static volatile File loadedFile;
    private static volatile String loadedFrom;
    /** The lock files of this class loader's own fresh folders, held while it lives. */
    private static final List<FileChannel> FRESH = new ArrayList<FileChannel>();

    private final JvmFacts jvm;
    /** The class whose jar carries the library: qav.Native. */
    private final Class<?> anchor;
    private final Notes notes;

    NativeLoader(JvmFacts jvm, Class<?> anchor, PrintStream debug) {
        this.jvm = jvm;
        this.anchor = anchor;
        this.notes = new Notes(debug);
    }

    /** Loads the library for the class (qav.Native), from the jar that holds it. */
    static void load(Class<?> anchor) {
        boolean debugging = Boolean.parseBoolean(System.getProperty(DEBUG_PROPERTY));
        new NativeLoader(JvmFacts.current(), anchor, debugging ? System.err : null).run();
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
        String reason = null;
        try {
            reason = search();
            if (reason == LOADED) {
                return;
            }
        } catch (RuntimeException e) {
            notes.tried("the search", e.toString());
        }
        throw failure(reason);
    }

    private static final String LOADED = new String("loaded");

    /** LOADED, or the reason sentence of the failure (null for none). */
    private String search() {
        String named = System.getProperty(LIBRARY_PATH_PROPERTY);
        if (named == null) {
            notes.note(LIBRARY_PATH_PROPERTY, "not set");
        } else if (loadNamed(named)) {
            return LOADED;
        }
        boolean systemFirst = Boolean.parseBoolean(System.getProperty(SYSTEM_PATH_PROPERTY));
        if (systemFirst && loadFromSystemPath()) {
            return LOADED;
        }
        String resource = jvm.resourcePath();
        List<String> carried = new ArrayList<String>();
        String[] line;
        try {
            line = LibraryCopy.tableLine(resource, carried);
        } catch (IOException e) {
            notes.tried("the jar's " + resource, e.toString());
            return null;
        } catch (RuntimeException e) {
            notes.tried("the jar's " + resource, e.toString());
            return null;
        }
        if (line == null) {
            notes.tried("the jar's " + resource, "not in the jar");
            if (!systemFirst && loadFromSystemPath()) {
                return LOADED;
            }
            return noLibraryFor(jvm, carried);
        }
        if (!systemFirst) {
            notes.note("java.library.path", "not searched: the jar carries " + resource + " (" + SYSTEM_PATH_PROPERTY
                    + "=true searches it first)");
        }
        FolderRule rule;
        String unknownUser = null;
        try {
            rule = jvm.isWindows() ? WindowsFolders.forThisProcess() : PosixFolders.forThisProcess();
        } catch (FolderRule.Refused e) {
            rule = null;
            unknownUser = e.getMessage();
        }
        LibraryCopy copier = LibraryCopy.of(anchor, line, rule, notes);
        Properties properties = System.getProperties();
        if (loadBelow(userCache(jvm, properties, null), false, rule, unknownUser, copier)) {
            return LOADED;
        }
        // Classes unpacked from the jar carry its table but no bytes to copy,
        // which a fresh folder always needs: as with no library at all, the
        // system path serves. Asked only now, since a warm start reads
        // nothing of the jar.
        String noJar = JarBytes.noJar(anchor);
        if (noJar == null && loadBelow(sharedTemporary(properties), true, rule, unknownUser, copier)) {
            return LOADED;
        }
        if (noJar != null) {
            notes.tried("the jar's " + resource, "not in a jar: " + noJar);
            if (!systemFirst && loadFromSystemPath()) {
                return LOADED;
            }
        }
        return null;
    }

    /**
     * Which value names the user's own cache, reused across starts, as
     * {source, value, the name below it}: zozudu.cache.dir when set, else
     * %LOCALAPPDATA% on Windows, else $XDG_CACHE_HOME when it is absolute,
     * else {@code <user.home>/.cache}; the copy goes to
     * {@code <parent>/zozudu/<sha256>/}. The environment null stands for
     * the process's own.
     */
    static String[] userCache(JvmFacts jvm, Properties properties, Map<String, String> environment) {
        String named = properties.getProperty(CACHE_DIR_PROPERTY);
        if (named != null) {
            return new String[] {CACHE_DIR_PROPERTY, named, null};
        }
        if (jvm.isWindows()) {
            return new String[] {"%LOCALAPPDATA%", variable(environment, "LOCALAPPDATA"), null};
        }
        String xdg = variable(environment, "XDG_CACHE_HOME");
        if (xdg != null && xdg.startsWith("/")) {
            return new String[] {"$XDG_CACHE_HOME", xdg, null};
        }
        return new String[] {"user.home", properties.getProperty("user.home"), ".cache"};
    }

    /**
     * The fallback: java.io.tmpdir, where the loader makes a folder of its
     * own with a fresh name for this JVM alone.
     */
    static String[] sharedTemporary(Properties properties) {
        return new String[] {"java.io.tmpdir", properties.getProperty("java.io.tmpdir"), null};
    }

    /** The variable from the map given, or (null) from the process's environment. */
    private static String variable(Map<String, String> environment, String name) {
        return environment == null ? System.getenv(name) : environment.get(name);
    }

    /**
     * The absolute folder a place names; Refused when its value is missing,
     * empty, relative or no path at all: the current folder is never the
     * cache's parent.
     */
    static Path parentFolder(JvmFacts jvm, String[] place) throws FolderRule.Refused {
        String source = place[0];
        String value = place[1];
        if (value == null) {
            throw new FolderRule.Refused(source + " is not set");
        }
        if (value.isEmpty()) {
            throw new FolderRule.Refused(source + " is empty");
        }
        Path path;
        try {
            path = Paths.get(value);
            if (!path.isAbsolute()) {
                throw new FolderRule.Refused(source + " is not an absolute path");
            }
            path = (place[2] == null ? path : path.resolve(place[2])).normalize();
        } catch (RuntimeException e) {
            // InvalidPathException, not named: a caught type is loaded with the class.
            throw new FolderRule.Refused(source + " names no path this file system can hold (" + e.getMessage()
                    + ")");
        }
        if (jvm.isWindows()) {
            for (Path level : path) {
                String text = level.toString();
                if (text.endsWith(".") || text.endsWith(" ")) {
                    throw new FolderRule.Refused(source + " has a name ending in a dot or space, which Windows drops");
                }
            }
        }
        return path;
    }

    /**
     * Loads the copy below a place's folder: the user's cache, or (fallback)
     * a fresh folder of its own in the shared temporary folder; false, with
     * the reason noted, when that place does not serve.
     */
    private boolean loadBelow(String[] place, boolean fallback, FolderRule rule, String unknownUser,
            LibraryCopy copier) {
        String name = "the cache folder " + place[0] + (place[1] == null ? "" : "=" + place[1]);
        try {
            Path parent = parentFolder(jvm, place);
            name = "the cache folder " + parent;
            String refusal = unknownUser;
            if (refusal == null && fallback && rule.cannotHold() != null) {
                refusal = rule.cannotHold() + ", which a shared folder needs";
            }
            if (refusal != null) {
                throw new FolderRule.Refused(refusal);
            }
            return fallback ? loadFresh(parent, rule, copier) : loadCached(parent, rule, copier);
        } catch (FolderRule.Refused e) {
            notes.tried(name, "passed over: " + e.getMessage());
        } catch (IOException e) {
            notes.tried(name, e.toString());
        } catch (RuntimeException e) {
            // InvalidPathException, SecurityException and the like: this
            // place does not serve; none may escape Native's initialiser.
            notes.tried(name, e.toString());
        }
        return false;
    }

    /** The copy for this class loader below the user's cache folder: copy 1, or the first not taken. */
    private boolean loadCached(Path parent, FolderRule rule, LibraryCopy library)
            throws IOException, FolderRule.Refused {
        Path root = parent.resolve(NAME);
        Path version = root.resolve(library.sha256);
        for (int number = 1; number <= MAX_COPIES; number++) {
            Path folder = number == 1 ? version : version.resolve(Integer.toString(number));
            Path copy = folder.resolve(library.fileName());
            String unspellable = jvm.unspellable(copy.toString());
            if (unspellable != null) {
                throw new FolderRule.Refused(unspellable);
            }
            // The parent counts as written: the loader makes its zozudu folder there.
            FolderRule walk = rule.walkTo(folder, parent);
            if (library.load(walk, copy)) {
                loaded(copy, "the jar's " + library.resource + ", copied to the cache");
                if (LibraryCopy.mayHoldLeftovers(root, library.sha256, library.fileName())) {
                    new Leftovers(rule, library.fileName(), notes, System.currentTimeMillis()).sweepCache(root,
                            library.sha256);
                }
                return true;
            }
            notes.note("the jar's " + library.resource + " as " + copy, "in use by another class loader of this JVM");
        }
        UnsatisfiedLinkError first = notes.firstLoadError;
        throw new FolderRule.Refused("all " + MAX_COPIES + " copies are in use by other class loaders of this JVM"
                + (first == null ? "" : " (the first failed to load: " + first.getMessage() + ")"));
    }

    /** A folder of its own with a fresh name in the shared parent, for this class loader alone. */
    private boolean loadFresh(Path parent, FolderRule rule, LibraryCopy library)
            throws IOException, FolderRule.Refused {
        FolderRule walk = rule.walkTo(parent, null);
        Path own = rule.makeFreshFolder(parent, Leftovers.FRESH_PREFIX);
        String refusal = walk.level(own, true);
        if (refusal != null) {
            throw new FolderRule.Refused(refusal == FolderRule.MISSING ? own + " vanished" : refusal);
        }
        // The lock file appears under its name already locked, so that
        // another start's cleanup never finds it free in a folder just made.
        Path unnamed = own.resolve(CopyWriter.partialName(Leftovers.LOCK));
        FileChannel lock = FileChannel.open(unnamed, StandardOpenOption.CREATE_NEW, StandardOpenOption.READ,
                StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS);
        synchronized (FRESH) {
            FRESH.add(lock);
        }
        lock.lock();
        Files.move(unnamed, own.resolve(Leftovers.LOCK), StandardCopyOption.ATOMIC_MOVE);
        Path copy = own.resolve(library.fileName());
        String unspellable = jvm.unspellable(copy.toString());
        if (unspellable != null) {
            throw new FolderRule.Refused(unspellable);
        }
        if (!library.load(walk, copy)) {
            UnsatisfiedLinkError first = notes.firstLoadError;
            throw new FolderRule.Refused(first == null ? copy + " did not load" : first.getMessage());
        }
        loaded(copy, "the jar's " + library.resource + ", copied to a folder of this JVM's own");
        new Leftovers(rule, library.fileName(), notes, System.currentTimeMillis()).sweepFresh(parent, own);
        return true;
    }

    private boolean loadNamed(String named) {
        String place = LIBRARY_PATH_PROPERTY + " " + named;
        try {
            File file = new File(named);
            if (!file.isAbsolute()) {
                notes.tried(place, "not an absolute path");
                return false;
            }
            if (!file.isFile()) {
                notes.tried(place, "no such file");
                return false;
            }
            LibraryCopy.systemLoad(file.toPath());
            loaded(file, "named by " + LIBRARY_PATH_PROPERTY);
            return true;
        } catch (UnsatisfiedLinkError e) {
            notes.tried(place, e.getMessage());
        } catch (RuntimeException e) {
            notes.tried(place, e.toString());
        }
        return false;
    }

    // Newer JDKs flag System.load and loadLibrary as restricted; loading the
    // library is what this class is for.
    @SuppressWarnings("restricted")
    private boolean loadFromSystemPath() {
        String place = "System.loadLibrary on java.library.path (" + System.getProperty("java.library.path") + ")";
        try {
            System.loadLibrary(NAME);
        } catch (UnsatisfiedLinkError e) {
            notes.tried(place, e.getMessage());
            return false;
        }
        loaded(onLibraryPath(), "System.loadLibrary, found on java.library.path");
        return true;
    }

    /** The file System.loadLibrary found: the first of java.library.path's folders that has it. */
    private static File onLibraryPath() {
        String fileName = System.mapLibraryName(NAME);
        String path = System.getProperty("java.library.path", "");
        for (int start = 0; start <= path.length();) {
            int end = path.indexOf(File.pathSeparatorChar, start);
            end = end < 0 ? path.length() : end;
            File file = new File(path.substring(start, end), fileName);
            if (file.isFile()) {
                return file.getAbsoluteFile();
            }
            start = end + 1;
        }
        return new File(fileName);
    }

    /** The reason for a JVM that the jar carries no library for. */
    static String noLibraryFor(JvmFacts jvm, List<String> carried) {
        StringBuilder has = new StringBuilder();
        for (String resource : carried) {
            has.append(has.length() == 0 ? "" : ", ").append(resource);
        }
        String list = has.length() == 0 ? "none" : has.toString();
        if (!jvm.isWindows()) {
            return NAME + " is a library for Windows; this JVM runs on " + jvm.osName + ", os.arch " + jvm.osArch
                    + " (looked for " + jvm.resourcePath() + "), and the jar carries: " + list;
        }
        return "The jar carries no " + NAME + " library for this JVM (os.arch " + jvm.osArch + ", looked for "
                + jvm.resourcePath() + "); it carries: " + list;
    }

    private void loaded(File file, String from) {
        loadedFile = file;
        loadedFrom = from;
        notes.note("loaded " + file, from);
    }

    private void loaded(Path file, String from) {
        loaded(file.toFile(), from);
    }

    private UnsatisfiedLinkError failure(String reason) {
        StringBuilder message = new StringBuilder();
        if (reason != null) {
            message.append(reason).append(". ");
        }
        message.append("Could not load the native library ").append(NAME).append("; tried:");
        for (String place : notes.tried) {
            message.append("\n  ").append(place);
        }
        return new UnsatisfiedLinkError(message.toString());
    }
}
