package qav;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.time.Instant;
import java.time.temporal.ChronoUnit;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The loader run for real: each start is a JVM of its own with the test jar
 * (built as the release jar is, carrying the host library under the host's
 * resource folder) and a java.library.path without the library, so that
 * the jar's copy is the one that loads unless a test says otherwise.
 */
class NativeLoaderTest {
    static final Path JAR = Path.of(System.getProperty("zozudu.test.jar"));
    static final Path CLASSES_ONLY_JAR = Path.of(System.getProperty("zozudu.test.classesOnlyJar"));
    static final Path DRIVER = Path.of(System.getProperty("zozudu.test.driver"));
    static final Path LIBRARY = realPath(System.getProperty("zozudu.test.library"));
    static final String RESOURCE = System.getProperty("zozudu.test.resource");

    static Path realPath(String path) {
        try {
            return Path.of(path).toRealPath();
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }

    @TempDir
    Path temporary;
    Path work;
    Path cache;
    Path tmp;
    Path noLibrary;
    String sha256;

    @BeforeEach
    void folders() throws IOException {
        work = temporary.toRealPath();
        cache = Files.createDirectory(work.resolve("localappdata"));
        tmp = Files.createDirectory(work.resolve("tmp"));
        noLibrary = Files.createDirectory(work.resolve("no-library"));
        sha256 = Sha256.of(Files.readAllBytes(LIBRARY));
    }

    static final long ME = PosixFolders.effectiveUidFromProc();

    /** The copy a start loaded from a folder of its own below the parent, checked to be there. */
    static Path freshCopy(Path parent, List<String> output) {
        String loaded = output.stream().filter(l -> l.startsWith("loaded ")).findFirst().orElseThrow(
                () -> new AssertionError(String.join("\n", output)));
        Path copy = Path.of(loaded.substring("loaded ".length()));
        assertEquals(parent, copy.getParent().getParent(), loaded);
        assertTrue(copy.getParent().getFileName().toString().startsWith("zozudu-"), loaded);
        assertEquals(loadedFrom(copy), output);
        return copy;
    }

    Path copyIn(Path parent) {
        return parent.resolve("zozudu").resolve(sha256).resolve(LIBRARY.getFileName());
    }

    /** A started JVM; its output is read when it is asked for. */
    final class Start {
        final Process process;
        final List<String> lines = new ArrayList<>();
        final BufferedReader out;
        final Path errors;
        String stderr;

        /** The driver with the jar on the class path, given these arguments. */
        Start(Path jar, List<String> properties, String... args) throws IOException {
            this(properties, driver(jar, args));
        }

        Start(List<String> properties, List<String> launch) throws IOException {
            List<String> command = new ArrayList<>(List.of(
                    Path.of(System.getProperty("java.home"), "bin", "java").toString(), "-Xcheck:jni",
                    "-Djava.library.path=" + noLibrary, "-Djava.io.tmpdir=" + tmp));
            command.addAll(properties);
            command.addAll(launch);
            // The JVM's own notices (newer JDKs warn of native access) go to
            // stderr; -Xcheck:jni reports on stdout, which is compared whole.
            errors = Files.createTempFile(work, "stderr", ".txt");
            process = new ProcessBuilder(command).redirectError(errors.toFile()).start();
            out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
        }

        String nextLine() throws IOException {
            String line = out.readLine();
            lines.add(line);
            return line;
        }

        /** Waits for the end; the output, and the exit code as its last line. */
        List<String> finish() throws IOException, InterruptedException {
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
            }
            assertTrue(process.waitFor(60, TimeUnit.SECONDS), "the JVM ends");
            lines.add("exit " + process.exitValue());
            stderr = Files.readString(errors);
            assertFalse(stderr.contains("native method") || stderr.contains("Exception"), stderr);
            return lines;
        }
    }

    static List<String> driver(Path jar, String... args) {
        List<String> launch = new ArrayList<>(List.of("-cp", jar + ":" + DRIVER, "qav.LoaderDriver"));
        launch.addAll(List.of(args));
        return launch;
    }

    List<String> start(Path jar, String... properties) throws IOException, InterruptedException {
        return new Start(jar, List.of(properties)).finish();
    }

    /** The output of a start whose first call reached the host library at the given file. */
    static List<String> loadedFrom(Path library) {
        return List.of("cwd C:\\", "loaded " + library, "exit 0");
    }

    void assertWholeCopyAlone(Path copy) throws IOException {
        assertArrayEquals(Files.readAllBytes(LIBRARY), Files.readAllBytes(copy), copy + " is whole");
        try (Stream<Path> files = Files.list(copy.getParent())) {
            assertEquals(List.of(copy), files.filter(Files::isRegularFile)
                    .filter(f -> !f.getFileName().toString().equals("lock")).collect(Collectors.toList()),
                    "no partial copy is left beside it");
        }
    }

    Object fileKey(Path file) throws IOException {
        return Files.readAttributes(file, BasicFileAttributes.class).fileKey();
    }

    @Test
    void theFirstStartExtractsTheNextReusesAndATamperedCopyIsReplaced() throws Exception {
        String cacheDir = "-Dzozudu.cache.dir=" + cache;
        Path copy = copyIn(cache);

        assertEquals(loadedFrom(copy), start(JAR, cacheDir));
        assertWholeCopyAlone(copy);
        assertFalse(Files.exists(tmp.resolve("zozudu")), "the temporary folder is not used");

        Object written = fileKey(copy);
        assertEquals(loadedFrom(copy), start(JAR, cacheDir));
        assertEquals(written, fileKey(copy), "the cached copy is reused, not written again");

        for (byte[] tampered : List.of("not a library".getBytes(StandardCharsets.US_ASCII),
                Arrays.copyOf(Files.readAllBytes(LIBRARY), 4096))) {
            Files.write(copy, tampered);
            assertEquals(loadedFrom(copy), start(JAR, cacheDir));
            assertWholeCopyAlone(copy);
        }
    }

    @Test
    void anUnwritableCacheFolderFallsBackToAFolderOfItsOwnInTheTemporaryFolder() throws Exception {
        // A file where the folder should be: even root cannot create the folder.
        Path blocked = Files.writeString(work.resolve("blocked"), "");
        Path first = freshCopy(tmp, start(JAR, "-Dzozudu.cache.dir=" + blocked));
        assertWholeCopyAlone(first);
        assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(first.getParent())));

        // A name the file system cannot hold is passed over like any other
        // folder that does not serve, not thrown out of Native's initialiser.
        // The folder of the start that ended is removed; a live one's stays.
        Path go = work.resolve("go");
        Start live = new Start(JAR, List.of("-Dzozudu.cache.dir=" + blocked), "--hold", go.toString());
        for (String line; !"held".equals(line = live.nextLine());) {
            assertTrue(line != null, String.join("\n", live.lines));
        }
        Path unnamable = freshCopy(tmp,
                new Start(List.of(), driver(JAR, "--cache-dir-with-nul", cache.toString())).finish());
        assertWholeCopyAlone(unnamable);
        assertFalse(Files.exists(first.getParent()), "the ended start's folder is removed");
        List<String> held = new ArrayList<>(live.lines);
        held.remove("held");
        held.add("exit 0");
        assertTrue(Files.exists(freshCopy(tmp, held)), "a folder whose JVM lives is kept");
        Files.createFile(go);
        assertEquals("exit 0", live.finish().get(live.lines.size() - 1));
    }

    @Test
    void twoJvmsStartingAtOnceBothLoadAWholeCopy() throws Exception {
        for (int round = 0; round < 3; round++) {
            Path parent = Files.createDirectory(work.resolve("race" + round));
            Path go = work.resolve("go" + round);
            List<String> properties = List.of("-Dzozudu.cache.dir=" + parent);
            Start first = new Start(JAR, properties, "--wait", go.toString());
            Start second = new Start(JAR, properties, "--wait", go.toString());
            assertEquals("ready", first.nextLine());
            assertEquals("ready", second.nextLine());
            Files.createFile(go);
            List<String> expected = new ArrayList<>(List.of("ready"));
            expected.addAll(loadedFrom(copyIn(parent)));
            assertEquals(expected, first.finish(), "round " + round);
            assertEquals(expected, second.finish(), "round " + round);
            assertWholeCopyAlone(copyIn(parent));
        }
    }

    /** A copy of the host library in a folder of its own, as one planted on a path. */
    Path libraryIn(String folder) throws IOException {
        Path copy = Files.createDirectory(work.resolve(folder)).resolve(LIBRARY.getFileName());
        Files.copy(LIBRARY, copy);
        return copy;
    }

    @Test
    void aLibraryOnTheSystemPathLoadsOnlyWhenAskedForOrWhenTheJarHasNone() throws Exception {
        String cacheDir = "-Dzozudu.cache.dir=" + cache;
        Path planted = libraryIn("planted");
        String onPath = "-Djava.library.path=" + planted.getParent();
        String optIn = "-Dzozudu.library.system=true";

        assertEquals(loadedFrom(copyIn(cache)), start(JAR, cacheDir, onPath), "the jar's copy, not the planted one");
        assertEquals(loadedFrom(copyIn(cache)), start(JAR, cacheDir, onPath, "-Dzozudu.library.system=false"));
        assertEquals(loadedFrom(planted), start(JAR, cacheDir, onPath, optIn), "asked for: the system path first");
        assertEquals(loadedFrom(planted), start(CLASSES_ONLY_JAR, cacheDir, onPath), "the jar has none");

        // Classes unpacked from the jar: its table, but no jar to copy from.
        // A copy already cached serves; where there is none, the system path
        // does, and no folder of its own is made for a copy it cannot write.
        Path unpacked = unpack(JAR, work.resolve("unpacked"));
        assertEquals(loadedFrom(copyIn(cache)), start(unpacked, cacheDir, onPath), "the cached copy needs no jar");
        Path empty = Files.createDirectory(work.resolve("empty"));
        assertEquals(loadedFrom(planted), start(unpacked, "-Dzozudu.cache.dir=" + empty, onPath), "no jar, no copy");
        try (Stream<Path> made = Files.list(tmp)) {
            assertEquals(List.of(), made.collect(Collectors.toList()), "no fresh folder in the temporary folder");
        }
    }

    /** The jar's entries as files below the folder, as a build that unpacks jars leaves them. */
    static Path unpack(Path jar, Path folder) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            for (ZipEntry entry : Collections.list(zip.entries())) {
                Path file = folder.resolve(entry.getName());
                if (!entry.isDirectory()) {
                    Files.createDirectories(file.getParent());
                    try (InputStream in = zip.getInputStream(entry)) {
                        Files.copy(in, file);
                    }
                }
            }
        }
        return folder;
    }

    @Test
    void theLibraryPathPropertyWinsOverTheSystemPathAndTheJar() throws Exception {
        Path named = libraryIn("elsewhere");
        Path planted = libraryIn("planted");
        assertEquals(loadedFrom(named), start(JAR, "-Dzozudu.cache.dir=" + cache, "-Dzozudu.library.path=" + named,
                "-Djava.library.path=" + planted.getParent(), "-Dzozudu.library.system=true"));
        assertFalse(Files.exists(cache.resolve("zozudu")), "nothing is extracted");
    }

    static final int OTHER_USER = 12345;

    @Test
    void aFolderThatAnotherUserOwnsOrOthersMayWriteIsPassedOver() throws Exception {
        String me = "uid " + ME + ", who runs this JVM";

        // The fallback folder itself belongs to someone else, and the first
        // choice cannot be made: nothing serves, and the message says why.
        Path blocked = Files.writeString(work.resolve("blocked"), "");
        Files.setAttribute(tmp, "unix:uid", OTHER_USER);
        List<String> nowhere = start(JAR, "-Dzozudu.cache.dir=" + blocked);
        String message = String.join("\n", nowhere);
        assertEquals("exit 3", nowhere.get(nowhere.size() - 1), message);
        String part = "the cache folder " + tmp + ": passed over: " + tmp + " belongs to uid " + OTHER_USER
                + ", neither to " + me + ", nor to root";
        assertTrue(message.contains(part), "'" + part + "' in:\n" + message);
        try (Stream<Path> files = Files.list(tmp)) {
            assertEquals(0, files.count(), "nothing is written there");
        }
        Files.setAttribute(tmp, "unix:uid", 0);

        // Below the first choice: a zozudu folder someone else made, and a
        // version folder that others may write. The fallback serves.
        Path theirs = Files.createDirectory(cache.resolve("zozudu"));
        Files.setAttribute(theirs, "unix:uid", OTHER_USER);
        Path open = Files.createDirectories(work.resolve("open").resolve("zozudu").resolve(sha256));
        Files.setPosixFilePermissions(open, PosixFilePermissions.fromString("rwxrwxrwx"));
        for (List<String> taken : List.of(
                List.of(cache.toString(), theirs + " belongs to uid " + OTHER_USER + ", neither to " + me),
                List.of(work.resolve("open").toString(), open + " may be written by others (mode 777)"))) {
            Start passedOver = new Start(JAR, List.of("-Dzozudu.cache.dir=" + taken.get(0), "-Dzozudu.debug=true"));
            assertWholeCopyAlone(freshCopy(tmp, passedOver.finish()));
            assertTrue(passedOver.stderr.contains("passed over: " + taken.get(1)), passedOver.stderr);
        }
        try (Stream<Path> files = Files.list(theirs)) {
            assertEquals(0, files.count(), "nothing is written into the other user's folder");
        }
    }

    @Test
    void eachClassLoaderOfOneJvmLoadsACopyOfItsOwnReusedOnTheNextStart() throws Exception {
        Path version = cache.resolve("zozudu").resolve(sha256);
        Path file = LIBRARY.getFileName();
        List<Path> copies = List.of(version.resolve("2").resolve(file), version.resolve("3").resolve(file),
                version.resolve(file));
        List<String> expected = new ArrayList<>(List.of("cwd C:\\", "cwd C:\\", "cwd C:\\"));
        for (Path copy : copies) {
            expected.add("loaded " + copy);
        }
        expected.add("exit 0");
        List<String> properties = List.of("-Dzozudu.cache.dir=" + cache);

        assertEquals(expected, new Start(properties, driver(JAR, "--loaders", "3", JAR.toString())).finish());
        List<Object> written = new ArrayList<>();
        for (Path copy : copies) {
            assertWholeCopyAlone(copy);
            written.add(fileKey(copy));
        }
        assertEquals(expected, new Start(properties, driver(JAR, "--loaders", "3", JAR.toString())).finish());
        for (int i = 0; i < copies.size(); i++) {
            assertEquals(written.get(i), fileKey(copies.get(i)), copies.get(i) + " is reused");
        }
    }

    @Test
    void oldLeftoversOfStoppedStartsAndOtherVersionsAreRemoved() throws Exception {
        FileTime old = FileTime.from(Instant.now().minus(1, ChronoUnit.DAYS));
        Path version = Files.createDirectories(cache.resolve("zozudu").resolve(sha256).resolve("2"));
        Path stale = Files.writeString(version.getParent().resolve(LIBRARY.getFileName() + ".1.part"), "cut short");
        Path staleOfTwo = Files.writeString(version.resolve(LIBRARY.getFileName() + ".2.part"), "cut short");
        Path fresh = Files.writeString(version.resolve(LIBRARY.getFileName() + ".3.part"), "being written");
        Path older = Files.createDirectories(cache.resolve("zozudu").resolve("0".repeat(64)).resolve("2"));
        Files.copy(LIBRARY, older.resolve(LIBRARY.getFileName()));
        Path recent = Files.createDirectories(cache.resolve("zozudu").resolve("1".repeat(64)));
        Path notAVersion = Files.createDirectories(cache.resolve("zozudu").resolve("notes"));
        for (Path path : List.of(stale, staleOfTwo, older.resolve(LIBRARY.getFileName()), older,
                older.getParent(), notAVersion)) {
            Files.setLastModifiedTime(path, old);
        }

        assertEquals(loadedFrom(copyIn(cache)), start(JAR, "-Dzozudu.cache.dir=" + cache));
        for (Path removed : List.of(stale, staleOfTwo, older.getParent())) {
            assertFalse(Files.exists(removed), removed + " is removed");
        }
        for (Path kept : List.of(fresh, recent, notAVersion)) {
            assertTrue(Files.exists(kept), kept + " is kept");
        }
    }

    @Test
    void theDebugSwitchNamesEachPlaceTriedAndTheFileLoaded() throws Exception {
        Path copy = copyIn(cache);
        Start debugged = new Start(JAR, List.of("-Dzozudu.cache.dir=" + cache, "-Dzozudu.debug=true",
                "-Dzozudu.library.path=" + work.resolve("missing.so")));
        assertEquals(loadedFrom(copy), debugged.finish());
        for (String line : List.of("zozudu: zozudu.library.path " + work.resolve("missing.so") + ": no such file",
                "zozudu: java.library.path: not searched: the jar carries " + RESOURCE
                        + " (zozudu.library.system=true searches it first)",
                "zozudu: loaded " + copy + ": the jar's " + RESOURCE + ", copied to the cache")) {
            assertTrue(debugged.stderr.contains(line + "\n"), "'" + line + "' in:\n" + debugged.stderr);
        }

        Start quiet = new Start(JAR, List.of("-Dzozudu.cache.dir=" + cache));
        assertEquals(loadedFrom(copy), quiet.finish());
        assertFalse(quiet.stderr.contains("zozudu:"), quiet.stderr);
    }

    @Test
    void javaDashJarPrintsTheAnswerOfEveryMethodThatOnlyReads() throws Exception {
        Start run = new Start(List.of("-Dzozudu.cache.dir=" + cache), List.of("-jar", JAR.toString()));
        List<String> lines = run.finish();
        String output = String.join("\n", lines);
        assertEquals("exit 0", lines.get(lines.size() - 1), output);
        assertTrue(lines.get(0).matches("zozudu [0-9]+(\\.[0-9]+)+"), output);
        assertTrue(lines.contains("library  " + copyIn(cache)), output);
        assertTrue(lines.contains("from     the jar's " + RESOURCE + ", copied to the cache"), output);

        String header = lines.stream().filter(l -> l.startsWith("method ")).findFirst().orElseThrow();
        int answerColumn = header.indexOf("answer");
        // What a method changes is the table's to say: the report calls exactly the rows that change nothing.
        List<Main.Row> table = Main.readTable();
        for (Main.Row entry : table) {
            List<String> row = lines.stream().filter(l -> l.startsWith(entry.method + " ")).collect(Collectors.toList());
            if (!entry.onlyReads()) {
                assertEquals(List.of(), row, entry.method + " changes " + entry.changes + ": it is never called");
                continue;
            }
            assertEquals(1, row.size(), entry.method + " has one row in:\n" + output);
            String line = row.get(0);
            assertTrue(line.charAt(answerColumn - 1) == ' ' && line.charAt(answerColumn) != ' ',
                    "the answer of " + entry.method + " is aligned under the header:\n" + header + "\n" + line);
            assertFalse(line.contains("(not called") || line.contains("(threw") || line.contains("(not in"), line);
        }
        List<String> reportRows = lines.subList(lines.indexOf(header) + 1, lines.size() - 1);
        assertEquals(table.stream().filter(Main.Row::onlyReads).count(),
                reportRows.stream().filter(l -> !l.isEmpty() && Character.isLetter(l.charAt(0))).count(),
                "one report row for each method that only reads, and no other:\n" + output);
        // The simulated machine has no MSDOS.SYS and does have a computer name.
        assertTrue(output.matches("(?s).*\ngetFirstBootableDrive +null +<- failure value\n.*"), output);
        assertTrue(output.matches("(?s).*\ngetComputerName +\"ZOZUDU-SIM\"\n.*"), output);

        // Without a library for this JVM it says why, and exits 1 without a table.
        List<String> none = new Start(List.of(), List.of("-jar", CLASSES_ONLY_JAR.toString())).finish();
        output = String.join("\n", none);
        assertEquals("exit 1", none.get(none.size() - 1), output);
        assertTrue(none.get(2).startsWith("library  not loaded: zozudu is a library for Windows;"), output);
        assertFalse(output.contains("\nmethod "), output);
    }

    @Test
    void whenNothingLoadsOneErrorNamesEachPlaceAndWhy() throws Exception {
        Path missing = work.resolve("missing.so");
        List<String> noResource = start(CLASSES_ONLY_JAR, "-Dzozudu.library.path=" + missing);
        assertEquals("exit 3", noResource.get(noResource.size() - 1), String.join("\n", noResource));
        String message = String.join("\n", noResource);
        for (String part : List.of("UnsatisfiedLinkError: zozudu is a library for Windows; this JVM runs on Linux,"
                        + " os.arch " + System.getProperty("os.arch") + " (looked for " + RESOURCE
                        + "), and the jar carries: none",
                "System.loadLibrary on java.library.path (" + noLibrary + "): ",
                "zozudu.library.path " + missing + ": no such file",
                "the jar's " + RESOURCE + ": not in the jar")) {
            assertTrue(message.contains(part), "'" + part + "' in:\n" + message);
        }

        // A processor the jar has nothing for: the message names it and what the jar carries.
        List<String> otherProcessor = start(JAR, "-Dos.arch=ppc64");
        message = String.join("\n", otherProcessor);
        assertEquals("exit 3", otherProcessor.get(otherProcessor.size() - 1), message);
        String part = "os.arch ppc64 (looked for linux-ppc64/libzozudu.so), and the jar carries: " + RESOURCE;
        assertTrue(message.contains(part), "'" + part + "' in:\n" + message);

        // A named file that is no library, and neither cache folder can be made.
        Path notALibrary = Files.writeString(work.resolve("not-a-library.so"), "text");
        Path blocked = Files.writeString(work.resolve("blocked"), "");
        List<String> nowhere = start(JAR, "-Dzozudu.library.path=" + notALibrary,
                "-Dzozudu.cache.dir=" + blocked, "-Djava.io.tmpdir=" + blocked);
        message = String.join("\n", nowhere);
        assertEquals("exit 3", nowhere.get(nowhere.size() - 1), message);
        for (String expected : List.of("zozudu.library.path " + notALibrary + ": " + notALibrary,
                "the cache folder " + blocked + ": passed over: " + blocked + " is not a folder\n",
                "the cache folder " + blocked + ": passed over: " + blocked + " is not a folder\nexit 3")) {
            assertTrue(message.contains(expected), "'" + expected + "' in:\n" + message);
        }
        assertFalse(message.contains("for Windows"), "the jar has this system's library:\n" + message);
        assertFalse(message.contains("System.loadLibrary"), "nor is the system path searched:\n" + message);
    }
}
