package qav;

import java.io.IOException;
import java.lang.ref.Reference;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;

/**
 * One JVM start for the loader tests: optionally waits until a file appears
 * (so that two JVMs initialise qav.Native at the same moment), makes the
 * first call, and prints which library files the process mapped.
 *
 * <p>Arguments: {@code [--wait FILE] [--hold FILE] [--cache-dir-with-nul FOLDER] [--loaders N JAR]}.
 * --hold prints "held" after the mapped files and keeps the JVM alive until FILE appears.
 * --cache-dir-with-nul names FOLDER followed by a NUL as the cache folder. With --loaders,
 * the call is made through qav.Native of N class loaders of their own over
 * the jar, all kept alive until the mapped files have been read.
 *
 * <p>{@code [--identify] [--property NAME VALUE] [--clear-property NAME]}:
 * --identify tells whose bytes answered: after each call "computer NAME"
 * (the name is compiled into the library), and before the "loaded" lines
 * "mapped DEVICE INODE PATH" for each mapped file, as /proc/self/maps gives
 * them. --property sets a system property before the first call, its VALUE
 * read with the escapes \0 and \\uXXXX (a value no command line can carry);
 * --clear-property removes one.
 */
public final class LoaderDriver {
    public static void main(String[] args) throws Exception {
        Path go = null;
        Path hold = null;
        int loaders = 0;
        URL jar = null;
        boolean identify = false;
        for (int i = 0; i < args.length; i++) {
            if (args[i].equals("--wait")) {
                go = Paths.get(args[++i]);
            } else if (args[i].equals("--hold")) {
                hold = Paths.get(args[++i]);
            } else if (args[i].equals("--cache-dir-with-nul")) {
                // A folder name no file system can hold, which no command line can carry.
                System.setProperty("zozudu.cache.dir", args[++i] + "\0");
            } else if (args[i].equals("--loaders")) {
                loaders = Integer.parseInt(args[++i]);
                jar = Paths.get(args[++i]).toUri().toURL();
            } else if (args[i].equals("--identify")) {
                identify = true;
            } else if (args[i].equals("--property")) {
                System.setProperty(args[i + 1], unescape(args[i + 2]));
                i += 2;
            } else if (args[i].equals("--clear-property")) {
                System.clearProperty(args[++i]);
            }
        }
        if (go != null) {
            System.out.println("ready");
            System.out.flush();
            for (int i = 0; i < 3000 && !Files.exists(go); i++) {
                Thread.sleep(10);
            }
        }
        List<ClassLoader> kept = new ArrayList<>();
        try {
            if (loaders == 0) {
                System.out.println("cwd " + Native.getCurrentDir());
                if (identify) {
                    System.out.println("computer " + Native.getComputerName());
                }
            }
            for (int i = 0; i < loaders; i++) {
                ClassLoader loader = new URLClassLoader(new URL[] {jar}, null);
                kept.add(loader);
                Method getCurrentDir = Class.forName("qav.Native", true, loader).getMethod("getCurrentDir");
                System.out.println("cwd " + getCurrentDir.invoke(null));
                if (identify) {
                    Method getComputerName = getCurrentDir.getDeclaringClass().getMethod("getComputerName");
                    System.out.println("computer " + getComputerName.invoke(null));
                }
            }
        } catch (UnsatisfiedLinkError e) {
            // Only this error may leave Native's initialiser; anything else
            // escapes here and fails the test through its stack trace.
            System.out.println("UnsatisfiedLinkError: " + e.getMessage());
            System.exit(3);
        }
        if (identify) {
            for (String file : mappedFiles()) {
                System.out.println("mapped " + file);
            }
        }
        for (String path : mapped()) {
            System.out.println("loaded " + path);
        }
        if (hold != null) {
            System.out.println("held");
            System.out.flush();
            for (int i = 0; i < 6000 && !Files.exists(hold); i++) {
                Thread.sleep(10);
            }
        }
        Reference.reachabilityFence(kept);
    }

    /** The zozudu libraries this process has mapped, by path, from /proc/self/maps. */
    static Set<String> mapped() throws IOException {
        Set<String> mapped = new TreeSet<>();
        for (String line : Files.readAllLines(Paths.get("/proc/self/maps"))) {
            // A copy another JVM renamed over after this one mapped it shows as
            // deleted; what was mapped is still the whole copy that stood there.
            String entry = line.endsWith(" (deleted)") ? line.substring(0, line.length() - 10) : line;
            int slash = entry.indexOf('/');
            // By the file's own name: a JDK may live below a folder named zozudu-something.
            if (slash >= 0 && entry.substring(entry.lastIndexOf('/')).contains("zozudu") && entry.endsWith(".so")) {
                mapped.add(entry.substring(slash));
            }
        }
        return mapped;
    }

    /** A value with \0 and \\uXXXX read as the characters they name. */
    static String unescape(String value) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < value.length(); i++) {
            char c = value.charAt(i);
            if (c == '\\' && i + 1 < value.length() && value.charAt(i + 1) == '0') {
                text.append('\0');
                i++;
            } else if (c == '\\' && i + 5 < value.length() && value.charAt(i + 1) == 'u') {
                text.append((char) Integer.parseInt(value.substring(i + 2, i + 6), 16));
                i += 5;
            } else {
                text.append(c);
            }
        }
        return text.toString();
    }

    /** Each zozudu library mapped, as "DEVICE INODE PATH": the file itself, whatever its path names now. */
    static Set<String> mappedFiles() throws IOException {
        Set<String> files = new TreeSet<>();
        for (String line : Files.readAllLines(Paths.get("/proc/self/maps"))) {
            String[] fields = line.trim().split("\\s+", 6);
            if (fields.length == 6 && fields[5].substring(fields[5].lastIndexOf('/') + 1).contains("zozudu")
                    && fields[5].contains(".so")) {
                files.add(fields[3] + " " + fields[4] + " " + fields[5]);
            }
        }
        return files;
    }
}
