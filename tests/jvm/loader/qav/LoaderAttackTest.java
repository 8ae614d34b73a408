package qav;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileTime;
import java.security.MessageDigest;
import java.time.Instant;
import java.time.temporal.ChronoUnit;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import java.util.zip.CRC32C;
import java.util.zip.Checksum;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The loader attacked as another local user would attack it: each victim
 * JVM runs as an unprivileged user made for this run, and an attacker user
 * prepares the shared places first (folders, links, a planted library, a
 * process that swaps folders while the victim loads). The attacker's
 * library is the host library with its computer name changed, so every
 * start says whose bytes it bound ("computer ..."), and /proc/self/maps
 * says which file it mapped. Needs root (to make the users); skipped
 * elsewhere.
 */
class LoaderAttackTest {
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

    @BeforeAll
    static void usersAndStage() throws Exception {
        boolean root = ((Integer) Files.getAttribute(Path.of("/proc/self"), "unix:uid")) == 0;
        if (!root) {
            System.out.println("LoaderAttackTest: skipped: making a victim and an attacker user needs root");
        }
        assumeTrue(root, "making a victim and an attacker user needs root");
        library = Files.readAllBytes(LIBRARY);
        sha256 = sha256(library);
        evil = replaced(library, OURS, THEIRS);

        long pid = ProcessHandle.current().pid();
        System.out.println("LoaderAttackTest: creating the users zzv" + pid + " (victim) and zza" + pid
                + " (attacker) for this run; they are removed at its end");
        victim = addUser("zzv" + pid);
        attacker = addUser("zza" + pid);

        // The victim must reach the jar, the driver and the JDK, and every
        // level above the cache folders the tests make must be one the
        // loader may trust: root's, written by nobody else.
        stage = Files.createDirectories(WORK.resolve("stage"));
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
        if (new Start().command(List.of("-version")).run().exit != 0) {
            Path jdk = stage.resolve("jdk");
            copyTree(Path.of(System.getProperty("java.home")), jdk);
            javaCommand = jdk.resolve("bin").resolve("java");
        }
    }

    @AfterAll
    static void removeUsers() throws Exception {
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

    // ---- the places the tests make ----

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

    // ---- starting victims and the attacker ----

    /** What one victim JVM printed. */
    static final class Run {
        final String what;
        final int exit;
        final List<String> lines;
        final String stderr;

        Run(String what, int exit, List<String> lines, String stderr) {
            this.what = what;
            this.exit = exit;
            this.lines = lines;
            this.stderr = stderr;
        }

        List<String> with(String prefix) {
            return lines.stream().filter(l -> l.startsWith(prefix)).map(l -> l.substring(prefix.length()))
                    .collect(Collectors.toList());
        }

        /** The files mapped: their paths as the kernel names them. */
        List<Path> mappedPaths() {
            return with("mapped ").stream().map(l -> l.split(" ", 3)[2].replaceFirst(" \\(deleted\\)$", ""))
                    .map(Path::of).collect(Collectors.toList());
        }

        /** The files the loader's debug output says it loaded. */
        List<Path> reported() {
            return stderr.lines().filter(l -> l.startsWith("zozudu: loaded "))
                    .map(l -> l.substring("zozudu: loaded ".length())).map(l -> l.substring(0, l.indexOf(": ")))
                    .map(Path::of)
                    .collect(Collectors.toList());
        }

        /** Whether every call was answered by the jar's bytes and no file of the attacker's is mapped. */
        boolean boundOurs(int calls) {
            List<String> computers = with("computer ");
            return exit == 0 && computers.size() == calls && computers.stream().allMatch(OURS::equals)
                    && with("mapped ").stream().noneMatch(m -> EVIL_FILES.contains(m.split(" ", 3)[0] + " "
                            + m.split(" ", 3)[1]));
        }

        @Override
        public String toString() {
            return what + "\n  " + String.join("\n  ", lines) + "\n  exit " + exit
                    + (stderr.isBlank() ? "" : "\n  stderr: " + stderr.trim());
        }
    }

    /** One victim JVM: the driver with --identify, as a user, with options and environment. */
    static final class Start {
        User user = victim;
        final List<String> options = new ArrayList<>();
        final Map<String, String> environment = new LinkedHashMap<>();
        List<String> launch;
        List<String> args = new ArrayList<>();
        String classPath;
        boolean umask000;

        Start as(User who) {
            user = who;
            return this;
        }

        Start with(String... more) {
            options.addAll(List.of(more));
            return this;
        }

        Start env(String name, String value) {
            environment.put(name, value);
            return this;
        }

        Start args(String... more) {
            args.addAll(List.of(more));
            return this;
        }

        Start classPath(String path) {
            classPath = path;
            return this;
        }

        Start umask000() {
            umask000 = true;
            return this;
        }

        /** Something else than the driver after the JVM's options. */
        Start command(List<String> words) {
            launch = words;
            return this;
        }

        List<String> commandLine() {
            List<String> command = new ArrayList<>();
            if (user != ROOT) {
                command.addAll(List.of(RUNUSER.toString(), "-u", user.name, "--"));
            }
            if (umask000) {
                command.addAll(List.of("/bin/sh", "-c", "umask 000 && exec \"$@\"", "sh"));
            }
            // Quick to start: these JVMs make a few calls and end.
            command.addAll(List.of(javaCommand.toString(), "-Xshare:auto", "-XX:TieredStopAtLevel=1",
                    "-XX:+UseSerialGC", "-Djava.library.path=" + noLibrary));
            command.addAll(options);
            if (launch != null) {
                command.addAll(launch);
            } else {
                command.addAll(List.of("-cp", classPath != null ? classPath : jar + ":" + driver, "qav.LoaderDriver",
                        "--identify"));
                command.addAll(args);
            }
            return command;
        }

        Launched launch() throws IOException {
            ProcessBuilder builder = new ProcessBuilder(commandLine()).directory(stage.toFile());
            // Only what the test sets: no XDG_CACHE_HOME or locale of the caller's.
            builder.environment().clear();
            builder.environment().put("PATH", "/usr/bin:/bin");
            builder.environment().putAll(environment);
            Path errors = Files.createTempFile(WORK, "stderr", ".txt");
            builder.redirectError(errors.toFile());
            return new Launched(this, builder.start(), errors);
        }

        Run run() throws IOException, InterruptedException {
            return launch().finish();
        }

        @Override
        public String toString() {
            return user.name + (environment.isEmpty() ? "" : " " + environment) + (umask000 ? " umask 000" : "")
                    + " " + options + " " + args;
        }
    }

    static final class Launched {
        final Start start;
        final Process process;
        final BufferedReader out;
        final Path errors;
        final List<String> lines = new ArrayList<>();

        Launched(Start start, Process process, Path errors) {
            this.start = start;
            this.process = process;
            this.errors = errors;
            this.out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            synchronized (RUNNING) {
                RUNNING.add(process);
            }
        }

        /** Reads lines until one starts with the prefix (or the output ends). */
        void readUntil(String prefix) throws IOException {
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
                if (line.startsWith(prefix)) {
                    return;
                }
            }
        }

        Run finish() throws IOException, InterruptedException {
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
            }
            if (!process.waitFor(120, TimeUnit.SECONDS)) {
                end(process);
                fail("the JVM did not end: " + start);
            }
            synchronized (RUNNING) {
                RUNNING.remove(process);
            }
            String stderr = Files.readString(errors);
            Files.delete(errors);
            return new Run(start.toString(), process.exitValue(), lines, stderr);
        }
    }

    /** Runs the starts two at a time (the machine's two cores), in their order. */
    static List<Run> runAll(List<Start> starts) throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(2);
        try {
            List<Future<Run>> futures = new ArrayList<>();
            for (Start start : starts) {
                futures.add(pool.submit(start::run));
            }
            List<Run> runs = new ArrayList<>();
            for (Future<Run> future : futures) {
                runs.add(future.get(300, TimeUnit.SECONDS));
            }
            return runs;
        } finally {
            pool.shutdownNow();
        }
    }

    /** The attacker's helper program, started as the attacker, once it has said it is ready. */
    static final class Attacker implements AutoCloseable {
        final Process process;
        final BufferedReader out;

        Attacker(String... args) throws IOException {
            List<String> command = new ArrayList<>(List.of(RUNUSER.toString(), "-u", attacker.name, "--",
                    stage.resolve("bin").resolve("exchange").toString()));
            command.addAll(List.of(args));
            // runuser's own words on SIGTERM go to the error stream, apart.
            Path errors = Files.createTempFile(WORK, "attacker", ".txt");
            process = new ProcessBuilder(command).redirectError(errors.toFile()).start();
            synchronized (RUNNING) {
                RUNNING.add(process);
            }
            out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            String ready = out.readLine();
            assertEquals("ready", ready, "the attacker's program starts: " + command + "\n" + Files.readString(errors));
        }

        /** Stops it (SIGTERM, passed on by runuser) and returns what it printed since it was ready. */
        List<String> stop() throws IOException, InterruptedException {
            // Through the handle: Process.destroy would close the output unread.
            process.toHandle().destroy();
            List<String> lines = new ArrayList<>();
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
            }
            process.waitFor(10, TimeUnit.SECONDS);
            return lines;
        }

        @Override
        public void close() throws Exception {
            end(process);
            synchronized (RUNNING) {
                RUNNING.remove(process);
            }
        }
    }

    static void assertBoundOurs(Run run) {
        assertBoundOurs(run, 1);
    }

    static void assertBoundOurs(Run run, int calls) {
        assertTrue(run.boundOurs(calls), "every call bound the jar's bytes:\n" + run);
    }

    static void assertMappedBelow(Path folder, Run run) {
        assertFalse(run.mappedPaths().isEmpty(), run.toString());
        for (Path mapped : run.mappedPaths()) {
            assertTrue(mapped.startsWith(folder), mapped + " is below " + folder + ":\n" + run);
        }
    }

    static void assertNothingMappedBelow(Path folder, Run run) {
        for (Path mapped : run.mappedPaths()) {
            assertFalse(mapped.startsWith(folder), mapped + " is not below " + folder + ":\n" + run);
        }
    }

    /** A folder like /tmp: root's, anyone may create in it, only owners remove. */
    static Path sharedTemporary(String name) throws IOException {
        return caseFolder(name, ROOT, 01777);
    }

    // ---- the cases ----

    /**
     * A root JVM with default settings, and another user who made "zozudu"
     * first in the shared temporary folder, with their library in its
     * version folder, and who swaps anything created there for a folder of
     * their own (as the owner probe was swapped). Root's cache is its own;
     * the other user's folder is neither used nor written.
     */
    @Test
    void rootWithDefaultSettingsNeitherUsesNorWritesIntoAFolderAnotherUserMadeInTheSharedTemporaryFolder()
            throws Exception {
        Path shared = sharedTemporary("tmp-owner-probe");
        Path theirs = folder(shared.resolve("zozudu"), attacker, 0755);
        Path version = folder(theirs.resolve(sha256), attacker, 0755);
        file(version.resolve(LIBRARY.getFileName().toString()), attacker, evil);
        Path home = caseFolder("root-home", ROOT, 0700);
        Map<String, String> before = snapshot(theirs);

        List<String> created;
        List<Run> runs = new ArrayList<>();
        try (Attacker swapper = new Attacker("swap-new", theirs.toString(), version.toString())) {
            for (int i = 0; i < 4; i++) {
                runs.add(new Start().as(ROOT).with("-Djava.io.tmpdir=" + shared, "-Duser.home=" + home).run());
            }
            created = swapper.stop();
        }
        assertEquals(List.of(), created, "nothing is created in the other user's folders");
        assertEquals(before, snapshot(theirs), "the other user's folders are as they were");
        for (Run run : runs) {
            assertBoundOurs(run);
            assertMappedBelow(home.resolve(".cache").resolve("zozudu").resolve(sha256), run);
        }
    }

    /**
     * A symbolic link at each level of the cache, to a folder of another
     * program of the victim's (holding what the loader would look for below
     * that level, with 64-hex-named folders and partial files that a
     * cleanup following the link would remove): the loader neither loads
     * through the link nor writes or removes anything behind it. "above" is
     * a link above the cache folder; "shared" a link the attacker planted as
     * "zozudu" in the shared temporary folder.
     */
    @ParameterizedTest
    @ValueSource(strings = {"above", "cache folder", "zozudu", "version", "numbered", "copy", "shared"})
    void aSymbolicLinkAtAnyLevelIsNotFollowed(String level) throws Exception {
        // The planted "zozudu" in the shared temporary folder is the attack
        // on root's JVM with default settings, whose temporary folder that is.
        User user = level.equals("shared") ? ROOT : victim;
        Path base = caseFolder("links", user, 0755);
        Path other = folder(base.resolve("other-program"), user, 0700);
        Path cache = base.resolve("cache");
        String fileName = LIBRARY.getFileName().toString();
        Path shared = sharedTemporary("tmp-links");
        Path rootHome = caseFolder("root-home", ROOT, 0700);
        Start start = new Start().as(user).with("-Djava.io.tmpdir=" + shared);
        int calls = 1;
        // Each link leads to the other program's folder.
        switch (level) {
            case "above":
                link(base.resolve("above"), other, victim);
                cache = base.resolve("above").resolve("cache");
                break;
            case "cache folder":
                link(cache, other, victim);
                break;
            case "shared":
                link(shared.resolve("zozudu"), other, attacker);
                break;
            default:
                folder(cache, victim, 0700);
                Path root = folder(cache.resolve("zozudu"), victim, 0700);
                if (level.equals("zozudu")) {
                    Files.delete(root);
                    link(root, other, victim);
                } else if (level.equals("version")) {
                    link(root.resolve(sha256), other, victim);
                } else {
                    Path version = folder(root.resolve(sha256), victim, 0700);
                    if (level.equals("numbered")) {
                        file(version.resolve(fileName), victim, library);
                        link(version.resolve("2"), other, victim);
                        calls = 2;
                    } else {
                        link(version.resolve(fileName), other.resolve(fileName), victim);
                    }
                }
        }
        if (level.equals("shared")) {
            start.with("-Duser.home=" + rootHome);
        } else {
            start.with("-Dzozudu.cache.dir=" + cache);
        }
        // Below the target, the tree that the loader would find through the link.
        Path below = level.equals("above") ? folder(other.resolve("cache"), user, 0700) : other;
        boolean aboveZozudu = level.equals("above") || level.equals("cache folder");
        below = aboveZozudu ? folder(below.resolve("zozudu"), user, 0700) : below;
        Path hashes = below;
        if (aboveZozudu || level.equals("zozudu") || level.equals("shared")) {
            below = folder(below.resolve(sha256), user, 0700);
        }
        file(below.resolve(fileName), user, library);
        Path partial = file(below.resolve(fileName + ".1.part"), user, "cut short".getBytes());
        Path canary = folder(other.resolve("c".repeat(64)), user, 0700);
        file(canary.resolve("data"), user, "another program's".getBytes());
        for (Path old : List.of(partial, canary.resolve("data"), canary)) {
            age(old);
        }
        if (aboveZozudu) {
            age(folder(hashes.resolve("d".repeat(64)), victim, 0700));
        }
        if (calls == 2) {
            start.args("--loaders", "2", jar.toString());
        }
        Map<String, String> before = snapshot(other);

        Run run = start.run();
        assertBoundOurs(run, calls);
        assertNothingMappedBelow(other, run);
        assertEquals(before, snapshot(other), "nothing behind the link is written or removed");
    }

    /**
     * A cache folder that others may write, as a shared folder that is not
     * sticky or is group-writable: the loader must not create anything in
     * it, and loads from a place of its own.
     */
    @ParameterizedTest
    @ValueSource(ints = {0777, 0775, 0757})
    void aCacheFolderOthersMayWriteIsNeitherWrittenNorUsed(int mode) throws Exception {
        Path open = caseFolder("open", ROOT, mode);
        Files.setAttribute(open, "unix:gid", attacker.gid);
        Run run = new Start().with("-Dzozudu.cache.dir=" + open, "-Djava.io.tmpdir=" + sharedTemporary("tmp-open"))
                .run();
        assertBoundOurs(run);
        assertNothingMappedBelow(open, run);
        assertEquals(List.of(), names(open), "nothing is made in a folder others may write");
    }

    /**
     * A folder of the victim's own that others may write (group-writable,
     * the group the attacker's), at each level, holding the attacker's
     * library: it is not used.
     */
    @ParameterizedTest
    @ValueSource(strings = {"zozudu", "version", "numbered", "copy"})
    void aLevelOthersMayWriteIsNotUsed(String level) throws Exception {
        Path cache = caseFolder("group-writable", victim, 0700);
        String fileName = LIBRARY.getFileName().toString();
        Path root = folder(cache.resolve("zozudu"), victim, level.equals("zozudu") ? 0770 : 0700);
        Path version = folder(root.resolve(sha256), victim, level.equals("version") ? 0770 : 0700);
        Path open = level.equals("zozudu") ? root : version;
        Path copy = file(version.resolve(fileName), victim, level.equals("numbered") ? library : evil);
        Start start = new Start().with("-Dzozudu.cache.dir=" + cache, "-Djava.io.tmpdir=" + sharedTemporary("tmp-gw"));
        int calls = 1;
        if (level.equals("numbered")) {
            open = folder(version.resolve("2"), victim, 0770);
            file(open.resolve(fileName), victim, evil);
            start.args("--loaders", "2", jar.toString());
            calls = 2;
        }
        if (level.equals("copy")) {
            Files.setAttribute(copy, "unix:mode", 0664);
        }
        Files.setAttribute(open, "unix:gid", attacker.gid);
        if (level.equals("copy")) {
            Files.setAttribute(copy, "unix:gid", attacker.gid);
        }
        Run run = start.run();
        assertBoundOurs(run, calls);
        if (!level.equals("copy")) {
            assertNothingMappedBelow(open, run);
        }
    }

    /** A missing cache folder is made owner-only whatever the umask, and used. */
    @Test
    void aMissingCacheFolderIsMadeOwnerOnlyUnderUmask000() throws Exception {
        Path base = caseFolder("umask", victim, 0755);
        Path cache = base.resolve("new-cache");
        Run run = new Start().umask000()
                .with("-Dzozudu.cache.dir=" + cache, "-Djava.io.tmpdir=" + sharedTemporary("tmp-umask")).run();
        assertBoundOurs(run);
        assertMappedBelow(cache, run);
        for (Path level : List.of(cache, cache.resolve("zozudu"), cache.resolve("zozudu").resolve(sha256))) {
            int mode = (Integer) Files.getAttribute(level, "unix:mode", LinkOption.NOFOLLOW_LINKS);
            assertEquals(victim.uid, Files.getAttribute(level, "unix:uid", LinkOption.NOFOLLOW_LINKS),
                    level.toString());
            assertEquals(0, mode & 077, level + " is the owner's only: " + Integer.toOctalString(mode));
        }
    }

    /**
     * The race: the victim's cache folder sits in a shared folder others
     * may write (not sticky, or group-writable with the attacker in the
     * group), with the victim's earlier copy in it, while the attacker
     * exchanges the victim's "zozudu" with one of theirs holding their
     * library, atomically, over and over. No start may bind or map the
     * attacker's bytes, nor fail: the JVMs that start at the same time also
     * share the temporary folder they fall back to.
     */
    @Test
    void aRaceExchangingFoldersNeverBindsTheOtherUsersBytes() throws Exception {
        String fileName = LIBRARY.getFileName().toString();
        List<Run> runs = new ArrayList<>();
        List<String> swaps = new ArrayList<>();
        long began = System.nanoTime();
        for (int mode : new int[] {0777, 0775}) {
            Path parent = caseFolder("race", ROOT, mode);
            Files.setAttribute(parent, "unix:gid", attacker.gid);
            Path ours = folder(parent.resolve("zozudu"), victim, 0700);
            file(folder(ours.resolve(sha256), victim, 0700).resolve(fileName), victim, library);
            Path decoy = folder(parent.resolve("decoy"), attacker, 0755);
            file(folder(decoy.resolve(sha256), attacker, 0755).resolve(fileName), attacker, evil);
            Path tmp = sharedTemporary("tmp-race");
            List<Start> starts = new ArrayList<>();
            for (int i = 0; i < 50; i++) {
                starts.add(new Start().with("-Dzozudu.cache.dir=" + parent, "-Djava.io.tmpdir=" + tmp,
                        "-Dzozudu.debug=true"));
            }
            try (Attacker exchanger = new Attacker("exchange", parent.toString(), "zozudu", "decoy")) {
                runs.addAll(runAll(starts));
                swaps.addAll(exchanger.stop());
            }
        }
        // What the loader says it loaded must be the file mapped: the folders
        // it loads from are ones nobody else can move, so the kernel's name
        // for the mapped file is still the path the loader used.
        List<Run> theirs = runs.stream().filter(r -> !r.boundOurs(1) || !r.mappedPaths().equals(r.reported()))
                .collect(Collectors.toList());
        System.out.printf("LoaderAttackTest: race: %d starts in %.1f s, attacker %s; %d bound or reported"
                + " other bytes, or failed%n", runs.size(), (System.nanoTime() - began) / 1e9, swaps, theirs.size());
        assertEquals(List.of(), theirs.stream().map(Run::toString).collect(Collectors.toList()),
                "starts that bound or mapped anything but the jar's bytes, reported another file than they"
                        + " mapped, or failed");
    }

    /** A library of the attacker's on the class path before the jar is not the jar's. */
    @ParameterizedTest
    @ValueSource(strings = {"folder", "jar"})
    void aLibraryPlantedOnTheClassPathBeforeTheJarIsNotLoaded(String form) throws Exception {
        Path planted = caseFolder("planted", attacker, 0755);
        Path entry;
        if (form.equals("folder")) {
            file(folder(planted.resolve(RESOURCE).getParent(), attacker, 0755).resolve(LIBRARY.getFileName()
                    .toString()), attacker, evil);
            entry = planted;
        } else {
            entry = planted.resolve("plugin.jar");
            try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(entry))) {
                zip.putNextEntry(new ZipEntry(RESOURCE));
                zip.write(evil);
                zip.closeEntry();
            }
        }
        Path cache = caseFolder("planted-cache", victim, 0700);
        Run run = new Start().classPath(entry + ":" + jar + ":" + driver)
                .with("-Dzozudu.cache.dir=" + cache, "-Djava.io.tmpdir=" + sharedTemporary("tmp-planted")).run();
        assertBoundOurs(run);
    }

    /**
     * -Duser.name naming another user, or root, changes nothing: a cache
     * folder of the attacker's, or of root's, holding a copy of the right
     * bytes, is treated the same with and without it.
     */
    @Test
    void theUserNamePropertyChangesNothing() throws Exception {
        String fileName = LIBRARY.getFileName().toString();
        List<Start> starts = new ArrayList<>();
        Map<Start, Path> attackers = new LinkedHashMap<>();
        for (User owner : List.of(attacker, ROOT)) {
            Path cache = caseFolder("named-" + owner.name, owner, 0755);
            file(folder(folder(cache.resolve("zozudu"), owner, 0755).resolve(sha256), owner, 0755)
                    .resolve(fileName), owner, library);
            for (String name : List.of("", "-Duser.name=" + attacker.name, "-Duser.name=root")) {
                Path tmp = sharedTemporary("tmp-named");
                Start start = new Start().with("-Dzozudu.cache.dir=" + cache, "-Djava.io.tmpdir=" + tmp);
                if (!name.isEmpty()) {
                    start.with(name);
                }
                starts.add(start);
                if (owner == attacker) {
                    attackers.put(start, cache);
                }
            }
        }
        List<Run> runs = runAll(starts);
        for (int i = 0; i < runs.size(); i++) {
            Run run = runs.get(i);
            assertBoundOurs(run);
            if (attackers.containsKey(starts.get(i))) {
                assertNothingMappedBelow(attackers.get(starts.get(i)), run);
            }
        }
        for (int i = 0; i < runs.size(); i += 3) {
            List<String> plain = normalised(runs.get(i));
            assertEquals(plain, normalised(runs.get(i + 1)), "-Duser.name=" + attacker.name + " changes nothing");
            assertEquals(plain, normalised(runs.get(i + 2)), "-Duser.name=root changes nothing");
        }
    }

    /** A start's output with its own folders' names left out: the cache's or a fresh temporary one. */
    static List<String> normalised(Run run) {
        return run.lines.stream().filter(l -> !l.startsWith("mapped "))
                .map(l -> l.replaceAll("tmp-named-[0-9]+/zozudu-[^/]+", "tmp-named/zozudu-*"))
                .map(l -> l.replaceAll("tmp-named-[0-9]+", "tmp-named")).collect(Collectors.toList());
    }

    /**
     * A jar whose library entry differs from what was built in by one byte
     * (in the computer name, so a library that loads anyway says so), stored
     * or deflated, is refused, and the message names the expected and the
     * actual value.
     */
    @ParameterizedTest
    @ValueSource(ints = {ZipEntry.STORED, ZipEntry.DEFLATED})
    void aJarWhoseLibraryEntryDiffersByOneByteIsRefused(int method) throws Exception {
        byte[] flipped = replaced(library, OURS, "ZOZUDU-SIN");
        Path corrupted = caseFolder("corrupted", ROOT, 0755).resolve("zozudu-test.jar");
        try (ZipFile original = new ZipFile(jar.toFile());
                ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(corrupted))) {
            for (ZipEntry entry : original.stream().collect(Collectors.toList())) {
                byte[] bytes;
                try (InputStream in = original.getInputStream(entry)) {
                    bytes = in.readAllBytes();
                }
                ZipEntry copy = new ZipEntry(entry.getName());
                copy.setTime(entry.getTime());
                if (entry.getName().equals(RESOURCE)) {
                    bytes = flipped;
                    copy.setMethod(method);
                    if (method == ZipEntry.STORED) {
                        CRC32 crc = new CRC32();
                        crc.update(bytes);
                        copy.setSize(bytes.length);
                        copy.setCompressedSize(bytes.length);
                        copy.setCrc(crc.getValue());
                    }
                }
                zip.putNextEntry(copy);
                zip.write(bytes);
                zip.closeEntry();
            }
        }
        Files.setAttribute(corrupted, "unix:mode", 0644);
        Path cache = caseFolder("corrupted-cache", victim, 0700);
        Run run = new Start().classPath(corrupted + ":" + driver)
                .with("-Dzozudu.cache.dir=" + cache, "-Djava.io.tmpdir=" + sharedTemporary("tmp-corrupted")).run();
        assertEquals(3, run.exit, run.toString());
        assertEquals(List.of(), run.with("computer "), "nothing bound");
        String message = String.join("\n", run.lines);
        assertTrue(digests(library).stream().anyMatch(message::contains), "the expected value is named:\n" + run);
        assertTrue(digests(flipped).stream().anyMatch(message::contains), "the actual value is named:\n" + run);
    }

    /** The ways a digest of these bytes may be written: SHA-256, CRC-32 or CRC-32C, in hex or decimal. */
    static List<String> digests(byte[] bytes) throws Exception {
        List<String> forms = new ArrayList<>(List.of(sha256(bytes), sha256(bytes).toUpperCase()));
        for (Checksum sum : List.of(new CRC32(), new CRC32C())) {
            sum.update(bytes, 0, bytes.length);
            long value = sum.getValue();
            forms.addAll(List.of(String.format("%08x", value), String.format("%08X", value), Long.toString(value)));
        }
        return forms;
    }

    /**
     * Odd values of each property the loader reads: Native either loads
     * (from another place) or fails with the one UnsatisfiedLinkError, never
     * another throwable. Values are given to the driver, which sets them
     * (\0 and \\uXXXX read as characters; "(cleared)" removes the property).
     * The JVMs run in the C locale, whose encoding cannot spell a non-ASCII
     * name.
     */
    @Test
    void oddPropertyValuesFailOnlyWithTheOneUnsatisfiedLinkError() throws Exception {
        Path plainFile = file(caseFolder("odd", ROOT, 0755).resolve("a-file"), ROOT, "text".getBytes());
        Path folder = plainFile.getParent();
        String at = folder + "/";
        List<String> values = List.of("(cleared)", "", "relative/folder", at + "no/such/folder", at + "caf\\u00e9",
                at + "\\ud800", at + "with\\0nul", at + "trailing.", at + "trailing ", plainFile.toString(),
                "/");
        List<Start> starts = new ArrayList<>();
        for (String property : List.of("java.io.tmpdir", "zozudu.cache.dir", "zozudu.library.path")) {
            for (String value : values) {
                Start start = new Start();
                if (property.equals("java.io.tmpdir")) {
                    // The cache folder cannot serve, so the temporary folder is tried.
                    start.args("--property", "zozudu.cache.dir", plainFile.toString());
                } else {
                    start.with("-Djava.io.tmpdir=" + sharedTemporary("tmp-odd"));
                }
                if (value.equals("(cleared)")) {
                    start.args("--clear-property", property);
                } else {
                    start.args("--property", property, value);
                }
                starts.add(start);
            }
        }
        List<String> wrong = new ArrayList<>();
        for (Run run : runAll(starts)) {
            List<String> errors = run.with("UnsatisfiedLinkError: ");
            boolean loaded = run.boundOurs(1);
            boolean failedCleanly = run.exit == 3 && errors.size() == 1 && errors.get(0).contains(FAILURE)
                    && run.lines.stream().filter(l -> l.contains(FAILURE)).count() == 1;
            if (!(loaded || failedCleanly) || run.stderr.contains("Exception") || run.stderr.contains("Error")) {
                wrong.add(run.toString());
            }
        }
        assertEquals(List.of(), wrong, "starts that neither loaded nor failed with the one UnsatisfiedLinkError");
    }

    /**
     * Without any setting, a user's copy goes to their own cache:
     * $XDG_CACHE_HOME when absolute, else ~/.cache, made owner-only when
     * missing; root's too, not the shared temporary folder.
     */
    @Test
    void byDefaultTheCopyGoesToTheUsersOwnCache() throws Exception {
        Path home = Path.of(command("getent", "passwd", victim.name).trim().split(":")[5]);
        Path shared = sharedTemporary("tmp-default");
        String tmpdir = "-Djava.io.tmpdir=" + shared;
        Path rootHome = caseFolder("root-home", ROOT, 0700);
        Path xdg = home.resolve("xdg-cache");
        List<Start> starts = List.of(new Start().with(tmpdir),
                new Start().with(tmpdir).env("XDG_CACHE_HOME", xdg.toString()),
                new Start().with(tmpdir).env("XDG_CACHE_HOME", "relative-cache"),
                new Start().as(ROOT).with(tmpdir, "-Duser.home=" + rootHome));
        List<Path> expected = List.of(home.resolve(".cache"), xdg, home.resolve(".cache"), rootHome.resolve(".cache"));
        deleteTree(home.resolve(".cache"));
        for (int i = 0; i < starts.size(); i++) {
            Run run = starts.get(i).run();
            assertBoundOurs(run);
            assertEquals(List.of(copyIn(expected.get(i))), run.mappedPaths(), run.toString());
            int mode = (Integer) Files.getAttribute(expected.get(i), "unix:mode");
            assertEquals(0, mode & 077, expected.get(i) + " is made owner-only: " + Integer.toOctalString(mode));
        }
        assertEquals(List.of(), names(shared), "nothing goes to the shared temporary folder");
        assertFalse(Files.exists(stage.resolve("relative-cache")), "a relative XDG_CACHE_HOME is not used");
    }

    /** 64 class loaders of one JVM each bind a copy and call it; the time is printed, not judged. */
    @Test
    void sixtyFourClassLoadersEachBindAndCall() throws Exception {
        Path home = Path.of(command("getent", "passwd", victim.name).trim().split(":")[5]);
        Path xdg = home.resolve("cache-64");
        for (String warmth : List.of("cold", "warm")) {
            long began = System.nanoTime();
            Run run = new Start().env("XDG_CACHE_HOME", xdg.toString())
                    .with("-Djava.io.tmpdir=" + sharedTemporary("tmp-64")).args("--loaders", "64", jar.toString())
                    .run();
            System.out.printf("LoaderAttackTest: 64 class loaders, %s cache: %.2f s for the JVM%n", warmth,
                    (System.nanoTime() - began) / 1e9);
            assertBoundOurs(run, 64);
            assertEquals(64, new HashSet<>(run.mappedPaths()).size(), "64 copies:\n" + run);
            assertMappedBelow(xdg.resolve("zozudu").resolve(sha256), run);
        }
    }

    /**
     * When the user's cache does not serve, each JVM gets a fresh folder of
     * its own in the temporary folder, owner-only; folders earlier JVMs
     * left are removed once nothing holds them, the one a running JVM holds
     * is kept, and folders planted there (another user's, a group-writable
     * one, a fixed "zozudu") are not used.
     */
    @Test
    void theFallbackIsAFreshFolderOfThisJvmsOwnAndLeftoversGo() throws Exception {
        Path shared = sharedTemporary("tmp-fallback");
        String fileName = LIBRARY.getFileName().toString();
        Path fixed = folder(shared.resolve("zozudu"), attacker, 0777);
        file(folder(fixed.resolve(sha256), attacker, 0777).resolve(fileName), attacker, evil);
        Path planted = folder(shared.resolve("zozudu-planted"), attacker, 0777);
        file(planted.resolve(fileName), attacker, evil);
        Path groupWritable = folder(shared.resolve("zozudu-group"), victim, 0770);
        Files.setAttribute(groupWritable, "unix:gid", attacker.gid);
        file(groupWritable.resolve(fileName), victim, evil);
        Map<String, String> fixedBefore = snapshot(fixed);
        Map<String, String> plantedBefore = snapshot(planted);
        Path blocked = file(caseFolder("blocked", ROOT, 0755).resolve("a-file"), ROOT, new byte[0]);
        List<String> options = List.of("-Dzozudu.cache.dir=" + blocked, "-Djava.io.tmpdir=" + shared);
        Path release = shared.getParent().resolve(shared.getFileName() + "-release");

        Launched held = new Start().with(options.toArray(new String[0])).args("--hold", release.toString()).launch();
        held.readUntil("held");
        Path heldFolder = fallbackFolder(shared, new Run("held", 0, held.lines, ""));
        Run second = new Start().with(options.toArray(new String[0])).run();
        Path secondFolder = fallbackFolder(shared, second);
        assertNotEquals(heldFolder, secondFolder, "each JVM has a folder of its own");
        assertTrue(Files.isDirectory(heldFolder), "the folder of a running JVM is kept");
        Files.createFile(release);
        Run first = held.finish();
        assertBoundOurs(first);

        Run third = new Start().with(options.toArray(new String[0])).run();
        Path thirdFolder = fallbackFolder(shared, third);
        assertFalse(List.of(heldFolder, secondFolder).contains(thirdFolder), third.toString());
        assertFalse(Files.exists(heldFolder), "an earlier JVM's folder is removed once nothing holds it");
        assertFalse(Files.exists(secondFolder), "an earlier JVM's folder is removed once nothing holds it");
        assertEquals(fixedBefore, snapshot(fixed), "the fixed name another user made is not touched");
        assertEquals(plantedBefore, snapshot(planted), "nor the folder another user planted");
    }

    /** The fresh folder in the temporary folder that the start bound its copy from, checked. */
    static Path fallbackFolder(Path shared, Run run) throws IOException {
        assertBoundOurs(run);
        assertEquals(1, run.mappedPaths().size(), run.toString());
        Path mapped = run.mappedPaths().get(0);
        assertTrue(mapped.startsWith(shared) && shared.relativize(mapped).getNameCount() >= 2, run.toString());
        Path folder = shared.resolve(shared.relativize(mapped).getName(0));
        String name = folder.getFileName().toString();
        assertTrue(name.startsWith("zozudu-") && !name.equals("zozudu-planted") && !name.equals("zozudu-group"),
                "a fresh folder: " + run);
        int mode = (Integer) Files.getAttribute(folder, "unix:mode", LinkOption.NOFOLLOW_LINKS);
        assertEquals(victim.uid, Files.getAttribute(folder, "unix:uid", LinkOption.NOFOLLOW_LINKS), folder.toString());
        assertEquals(0, mode & 077, folder + " is the owner's only: " + Integer.toOctalString(mode));
        return folder;
    }

    // ---- bytes ----

    static String sha256(byte[] bytes) throws Exception {
        StringBuilder hex = new StringBuilder();
        for (byte b : MessageDigest.getInstance("SHA-256").digest(bytes)) {
            hex.append(String.format("%02x", b & 0xff));
        }
        return hex.toString();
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
}
