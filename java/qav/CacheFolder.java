package qav;

import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Properties;

/**
 * A parent folder the jar's library may be copied below, as the
 * properties and the environment name it. First the user's own cache,
 * reused across starts: {@code zozudu.cache.dir} when set, else
 * %LOCALAPPDATA% on Windows, else $XDG_CACHE_HOME when it is absolute, else
 * {@code <user.home>/.cache}; the copy goes to
 * {@code <parent>/zozudu/<sha256>/}. Then the fallback, java.io.tmpdir,
 * where the loader makes a folder of its own with a fresh name for this
 * JVM alone. A value that is empty, relative or no path at all names no
 * place: the current folder is never the cache's parent.
 */
final class CacheFolder {
    /** Stands in for the user's cache folder as the copy's parent. */
    static final String PROPERTY = "zozudu.cache.dir";
    /** Copies for further class loaders of one JVM: folders 2 to this. */
    static final int MAX_COPIES = 64;

    final String name;
    /** The parent folder, or null when the value names none. */
    final Path parent;
    /** Why the value names no folder, or null. */
    final String refusal;
    final boolean fallback;

    private CacheFolder(String name, Path parent, String refusal, boolean fallback) {
        this.name = name;
        this.parent = parent;
        this.refusal = refusal;
        this.fallback = fallback;
    }

    /** The places in order; environment null stands for the process's own. */
    static List<CacheFolder> candidates(JvmFacts jvm, Properties properties, Map<String, String> environment) {
        List<CacheFolder> places = new ArrayList<CacheFolder>();
        String named = properties.getProperty(PROPERTY);
        if (named != null) {
            places.add(place(jvm, PROPERTY, named, null, false));
        } else if (jvm.isWindows()) {
            places.add(place(jvm, "%LOCALAPPDATA%", variable(environment, "LOCALAPPDATA"), null, false));
        } else {
            String xdg = variable(environment, "XDG_CACHE_HOME");
            if (xdg != null && xdg.startsWith("/")) {
                places.add(place(jvm, "$XDG_CACHE_HOME", xdg, null, false));
            } else {
                places.add(place(jvm, "user.home", properties.getProperty("user.home"), ".cache", false));
            }
        }
        places.add(place(jvm, "java.io.tmpdir", properties.getProperty("java.io.tmpdir"), null, true));
        return places;
    }

    /** The variable from the map given, or (null) from the process's environment. */
    private static String variable(Map<String, String> environment, String name) {
        return environment == null ? System.getenv(name) : environment.get(name);
    }

    private static CacheFolder place(JvmFacts jvm, String source, String value, String below, boolean fallback) {
        String name = "the cache folder " + source + (value == null ? "" : "=" + value);
        if (value == null) {
            return new CacheFolder(name, null, source + " is not set", fallback);
        }
        if (value.isEmpty()) {
            return new CacheFolder(name, null, source + " is empty", fallback);
        }
        try {
            Path path = Paths.get(value);
            if (!path.isAbsolute()) {
                return new CacheFolder(name, null, source + " is not an absolute path", fallback);
            }
            if (below != null) {
                path = path.resolve(below);
            }
            path = path.normalize();
            if (jvm.isWindows()) {
                for (Path level : path) {
                    String text = level.toString();
                    if (text.endsWith(".") || text.endsWith(" ")) {
                        return new CacheFolder(name, null, source + " has a name ending in a dot or space, which"
                                + " Windows drops", fallback);
                    }
                }
            }
            return new CacheFolder("the cache folder " + path, path, null, fallback);
        } catch (RuntimeException e) {
            // InvalidPathException, not named: a caught type is loaded with the class.
            return new CacheFolder(name, null, source + " names no path this file system can hold ("
                    + e.getMessage() + ")", fallback);
        }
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
