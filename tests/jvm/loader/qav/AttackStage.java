package qav;

import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileTime;
import java.time.Instant;
import java.time.temporal.ChronoUnit;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * Where the loader's attacks are staged: a victim and an attacker user made
 * for the run (root only) and removed after it, a folder every victim can
 * read holding the jar, the driver and the attacker's program, and the
 * places each case makes with the owner and mode it needs. The attacker's
 * library is the host library with its computer name changed; every file
 * of it planted is remembered by device and inode.
 */
final class AttackStage {
    static final Path JAR = Path.of(System.getProperty("zozudu.test.jar"));
    static final Path DRIVER = Path.of(System.getProperty("zozudu.test.driver"));
    static final Path LIBRARY = Path.of(System.getProperty("zozudu.test.library"));
    static final String RESOURCE = System.getProperty("zozudu.test.resource");
    static final Path WORK = Path.of(System.getProperty("zozudu.test.work"));
    static final Path EXCHANGE = Path.of(System.getProperty("zozudu.test.exchange"));
    /** The computer name compiled into the host library, and the attacker's of the same length. */
    static final String OURS = "ZOZUDU-SIM";
    static final String THEIRS = "EVILZOZUDU";
    static final String FAILURE = "Could not load the native library zozudu; tried:";
    static final Path RUNUSER = Stream.of("/usr/sbin/runuser", "/sbin/runuser").map(Path::of)
            .filter(Files::isExecutable).findFirst().orElse(Path.of("runuser"));

    static final class User {
        final String name;
        final int uid;
        final int gid;

        User(String name, int uid, int gid) {
            this.name = name;
            this.uid = uid;
            this.gid = gid;
        }
    }

    static final User ROOT = new User("root", 0, 0);
    static User victim;
    static User attacker;
    static Path stage;
    static Path jar;
    static Path driver;
    static Path javaCommand;
    static Path noLibrary;
    static byte[] library;
    static byte[] evil;
    static String sha256;
    /** Every file of the attacker's bytes planted, as "DEVICE INODE" the way /proc/self/maps writes them. */
    static final Set<String> EVIL_FILES = ConcurrentHashMap.newKeySet();
    static final List<Process> RUNNING = new ArrayList<>();
    static final AtomicInteger FOLDERS = new AtomicInteger();

    /** Makes the users and the stage; aborts the tests where this is not root. */
    static void setUp() throws Exception {
        boolean root = ((Integer) Files.getAttribute(Path.of("/proc/self"), "unix:uid")) == 0;
        if (!root) {
            System.out.println("LoaderAttackTest: skipped: making a victim and an attacker user needs root");
        }
        assumeTrue(root, "making a victim and an attacker user needs root");
        library = Files.readAllBytes(LIBRARY);
        sha256 = Sha256.of(library);
        evil = replaced(library, OURS, THEIRS);

        long pid = ProcessHandle.current().pid();
        System.out.println("LoaderAttackTest: creating the users zzv" + pid + " (victim) and zza" + pid
                + " (attacker) for this run; they are removed at its end");
        victim = addUser("zzv" + pid);
        attacker = addUser("zza" + pid);

        // The victim must reach the jar, the driver and the JDK, and every
        // level above the cache folders the tests make must be one the
        // loader may trust: root's, written by nobody else.
        // A checkout below a shared folder (a clone in /tmp) cannot hold them:
        // then the stage is a folder of root's own outside it.
        stage = trustedByTheLoader(WORK) ? WORK.resolve("stage") : OUTSIDE.resolve(Long.toString(pid));
        Files.createDirectories(stage);
        Files.setAttribute(stage, "unix:mode", 0755);
        for (Path level = stage; level != null; level = level.getParent()) {
            int mode = (Integer) Files.getAttribute(level, "unix:mode", LinkOption.NOFOLLOW_LINKS);
            int owner = (Integer) Files.getAttribute(level, "unix:uid", LinkOption.NOFOLLOW_LINKS);
            assertTrue(owner == 0 && (mode & 022) == 0 && (mode & 01) != 0 && !Files.isSymbolicLink(level),
                    level + " must be root's, searchable by all and written by nobody else to hold the tests'"
                            + " folders (mode " + Integer.toOctalString(mode) + ", owner " + owner + ")");
        }
        Path bin = folder(stage.resolve("bin"), ROOT, 0755);
        jar = Files.copy(JAR, bin.resolve("zozudu-test.jar"));
        driver = bin.resolve("driver");
        copyTree(DRIVER, driver);
        Files.setAttribute(Files.copy(EXCHANGE, bin.resolve("exchange")), "unix:mode", 0755);
        noLibrary = folder(stage.resolve("no-library"), ROOT, 0755);
        javaCommand = Path.of(System.getProperty("java.home"), "bin", "java");
        if (new Victims.Start().command(List.of("-version")).run().exit != 0) {
            Path jdk = stage.resolve("jdk");
            copyTree(Path.of(System.getProperty("java.home")), jdk);
            javaCommand = jdk.resolve("bin").resolve("java");
        }
    }

    /** Where the stage goes when the build tree lies below a folder others may write. */
    static final Path OUTSIDE = Path.of("/var/lib/zozudu-loader-attack");

    /** Whether every level from the root down to the folder is root's and written by nobody else. */
    static boolean trustedByTheLoader(Path folder) throws IOException {
        for (Path level = folder; level != null; level = level.getParent()) {
            int mode = (Integer) Files.getAttribute(level, "unix:mode", LinkOption.NOFOLLOW_LINKS);
            int owner = (Integer) Files.getAttribute(level, "unix:uid", LinkOption.NOFOLLOW_LINKS);
            if (owner != 0 || (mode & 022) != 0 || Files.isSymbolicLink(level)) {
                return false;
            }
        }
        return true;
    }

    /** Ends what the tests started and removes the users. */
    static void tearDown() throws Exception {
        synchronized (RUNNING) {
            for (Process process : RUNNING) {
                end(process);
            }
        }
        for (User user : Arrays.asList(victim, attacker)) {
            if (user != null) {
                String output = command("userdel", "-r", user.name);
                boolean gone = Files.readAllLines(Path.of("/etc/passwd")).stream()
                        .noneMatch(l -> l.startsWith(user.name + ":"));
                System.out.println("LoaderAttackTest: " + (gone ? "removed the user " + user.name
                        : "could not remove the user " + user.name + " (run.sh tries again): " + output.trim()));
            }
        }
        if (stage != null && stage.startsWith(OUTSIDE)) {
            deleteTree(stage);
            try {
                Files.deleteIfExists(OUTSIDE);
            } catch (java.nio.file.DirectoryNotEmptyException e) {
                // Another run's stage is still there.
            }
        }
    }

    static User addUser(String name) throws IOException, InterruptedException {
        // run.sh removes the users named here should this JVM die first.
        Files.writeString(WORK.resolve("users.txt"), name + "\n", StandardCharsets.UTF_8,
                StandardOpenOption.CREATE, StandardOpenOption.APPEND);
        String output = command("useradd", "--create-home", "--user-group", "--shell", "/usr/sbin/nologin", name);
        String[] ids = command("id", "-u", name).trim().split("\n");
        assertTrue(ids[ids.length - 1].matches("[0-9]+"), "useradd " + name + ": " + output);
        int uid = Integer.parseInt(ids[ids.length - 1]);
        int gid = Integer.parseInt(command("id", "-g", name).trim());
        return new User(name, uid, gid);
    }

    /**
     * Ends a process this test started and what it started: runuser passes
     * on SIGTERM but not SIGKILL, and a user with processes left cannot be
     * removed.
     */
    static void end(Process process) throws InterruptedException {
        for (ProcessHandle child : process.descendants().collect(Collectors.toList())) {
            child.destroyForcibly();
        }
        process.destroyForcibly().waitFor(10, TimeUnit.SECONDS);
    }

    static String command(String... words) throws IOException, InterruptedException {
        Process process = new ProcessBuilder(words).redirectErrorStream(true).start();
        String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        process.waitFor();
        return output;
    }

    /** A folder with this owner and mode (sticky bits included). */
    static Path folder(Path path, User owner, int mode) throws IOException {
        Files.createDirectories(path);
        Files.setAttribute(path, "unix:uid", owner.uid);
        Files.setAttribute(path, "unix:gid", owner.gid);
        Files.setAttribute(path, "unix:mode", mode);
        return path;
    }

    /** A new folder of the stage's for one case. */
    static Path caseFolder(String name, User owner, int mode) throws IOException {
        return folder(stage.resolve(name + "-" + FOLDERS.incrementAndGet()), owner, mode);
    }

    /** A file of these bytes and owner; the attacker's bytes are remembered by inode. */
    static Path file(Path path, User owner, byte[] bytes) throws IOException {
        Files.write(path, bytes);
        Files.setAttribute(path, "unix:uid", owner.uid);
        Files.setAttribute(path, "unix:gid", owner.gid);
        Files.setAttribute(path, "unix:mode", 0644);
        if (Arrays.equals(bytes, evil)) {
            EVIL_FILES.add(deviceAndInode(path));
        }
        return path;
    }

    static Path link(Path link, Path target, User owner) throws IOException {
        Files.createSymbolicLink(link, target);
        Files.setAttribute(link, "unix:uid", owner.uid, LinkOption.NOFOLLOW_LINKS);
        Files.setAttribute(link, "unix:gid", owner.gid, LinkOption.NOFOLLOW_LINKS);
        return link;
    }

    static String deviceAndInode(Path file) throws IOException {
        long device = (Long) Files.getAttribute(file, "unix:dev");
        long major = ((device >>> 8) & 0xfff) | ((device >>> 32) & ~0xfffL);
        long minor = (device & 0xff) | ((device >>> 12) & ~0xffL);
        return String.format("%02x:%02x %d", major, minor, (Long) Files.getAttribute(file, "unix:ino"));
    }

    static void copyTree(Path from, Path to) throws IOException {
        try (Stream<Path> files = Files.walk(from)) {
            for (Path source : (Iterable<Path>) files::iterator) {
                Path target = to.resolve(from.relativize(source).toString());
                if (Files.isDirectory(source)) {
                    Files.createDirectories(target);
                    Files.setAttribute(target, "unix:mode", 0755);
                } else {
                    Files.copy(source, target, StandardCopyOption.COPY_ATTRIBUTES);
                    int mode = (Integer) Files.getAttribute(target, "unix:mode");
                    Files.setAttribute(target, "unix:mode", mode | 0444);
                }
            }
        }
    }

    /** Every entry below a folder (links not followed): its owner, mode, size and time. */
    static Map<String, String> snapshot(Path top) throws IOException {
        Map<String, String> entries = new TreeMap<>();
        try (Stream<Path> files = Files.walk(top)) {
            for (Path path : (Iterable<Path>) files::iterator) {
                Map<String, Object> unix = Files.readAttributes(path, "unix:uid,mode,size,lastModifiedTime",
                        LinkOption.NOFOLLOW_LINKS);
                entries.put(top.relativize(path).toString(), unix.get("uid") + " "
                        + Integer.toOctalString((Integer) unix.get("mode")) + " " + unix.get("size") + " "
                        + unix.get("lastModifiedTime"));
            }
        }
        return entries;
    }

    static List<String> names(Path folder) throws IOException {
        try (Stream<Path> files = Files.list(folder)) {
            return files.map(p -> p.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }

    static Path copyIn(Path parent) {
        return parent.resolve("zozudu").resolve(sha256).resolve(LIBRARY.getFileName().toString());
    }

    static void deleteTree(Path top) throws IOException {
        if (Files.exists(top, LinkOption.NOFOLLOW_LINKS)) {
            try (Stream<Path> files = Files.walk(top)) {
                for (Path path : files.sorted(Comparator.reverseOrder()).collect(Collectors.toList())) {
                    Files.delete(path);
                }
            }
        }
    }

    static void age(Path path) throws IOException {
        Files.setLastModifiedTime(path, FileTime.from(Instant.now().minus(1, ChronoUnit.DAYS)));
    }


    /** A folder like /tmp: root's, anyone may create in it, only owners remove. */
    static Path sharedTemporary(String name) throws IOException {
        return caseFolder(name, ROOT, 01777);
    }

    /** The bytes with every occurrence of one ASCII string replaced by another of its length; at least one. */
    static byte[] replaced(byte[] bytes, String from, String to) {
        byte[] find = from.getBytes(StandardCharsets.US_ASCII);
        byte[] put = to.getBytes(StandardCharsets.US_ASCII);
        byte[] result = bytes.clone();
        int count = 0;
        for (int i = 0; i + find.length <= result.length; i++) {
            if (Arrays.equals(result, i, i + find.length, find, 0, find.length)) {
                System.arraycopy(put, 0, result, i, put.length);
                count++;
            }
        }
        assertTrue(count > 0, "the host library holds " + from);
        return result;
    }

    private AttackStage() {
    }
}
