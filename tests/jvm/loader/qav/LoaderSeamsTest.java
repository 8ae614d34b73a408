package qav;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The loader's choices that depend on the JVM it runs in, with that JVM's
 * facts passed in: how Windows JVMs (which cannot run here) pick their DLL,
 * hold the copy while it loads, and pass over a path they cannot spell;
 * which cache folders the properties and the environment name; the copy
 * and its cleanup, with a writer stopped mid-copy.
 */
class LoaderSeamsTest {
    static JvmFacts jvm(String os, String arch, String model, String version, String jnuEncoding) {
        return new JvmFacts(os, arch, model, version, jnuEncoding);
    }

    static JvmFacts windows(String version, String jnuEncoding) {
        return jvm("Windows 10", "amd64", "64", version, jnuEncoding);
    }

    @ParameterizedTest
    @CsvSource({
        "Windows 10,          x86,     32, win32-x86/zozudu.dll",
        "Windows XP,          i386,    32, win32-x86/zozudu.dll",
        "Windows 11,          amd64,   64, win32-x86-64/zozudu.dll",
        "Windows Server 2022, x86_64,  64, win32-x86-64/zozudu.dll",
        "Windows 7,           amd64,   32, win32-x86/zozudu.dll",
        "Windows 11,          aarch64, 64, win32-aarch64/zozudu.dll",
        "Windows 11,          arm64,   64, win32-aarch64/zozudu.dll",
        "Windows 11,          ARM64,   64, win32-aarch64/zozudu.dll",
        "Linux,               amd64,   64, linux-x86-64/libzozudu.so",
        "Linux,               i686,    32, linux-x86/libzozudu.so",
        "Linux,               aarch64, 64, linux-aarch64/libzozudu.so",
    })
    void eachJvmLooksForTheResourceOfItsSystemAndProcessor(String os, String arch, String model,
            String resource) {
        assertEquals(resource, jvm(os, arch, model, "17", "UTF-8").resourcePath());
    }

    /** The release's table of DLLs names each one's jar folder; a JVM on that processor must look there. */
    @Test
    void eachReleasedDllIsWhereAWindowsJvmOfItsProcessorLooks() throws IOException {
        // The os.arch and data model a JVM reports on each PE machine.
        Map<String, String[]> jvmOn = Map.of("0x14C", new String[] {"x86", "32"}, "0x8664",
                new String[] {"amd64", "64"}, "0xAA64", new String[] {"aarch64", "64"});
        int rows = 0;
        for (String line : Files.readAllLines(Path.of(System.getProperty("zozudu.test.windowsDlls")))) {
            if (line.startsWith("#") || line.isBlank()) {
                continue;
            }
            String[] row = line.split("\t");
            String[] jvm = jvmOn.get(row[3]);
            assertNotNull(jvm, "a JVM's os.arch for the machine of " + line);
            assertEquals(row[2] + "/zozudu.dll", jvm("Windows 11", jvm[0], jvm[1], "17", "UTF-8").resourcePath(), line);
            rows++;
        }
        assertTrue(rows > 0, "the table names the release's DLLs");
    }

    @Test
    void onWindowsTheCopyIsHeldWithoutWriteOrDeleteSharing() {
        String options = WindowsFolders.EXTENDED_OPEN_OPTION;
        List<String> expected = List.of("READ", "NOFOLLOW_LINKS", "NOSHARE_WRITE", "NOSHARE_DELETE");
        OpenOption[] held = new WindowsFolders(WindowsSeamsTest.USER, Map.of()).held();
        // Named, not imported: the JDK warns of the class on every compile.
        assertEquals(expected, Arrays.stream(held).map(String::valueOf).collect(Collectors.toList()));
        assertEquals(options, held[2].getClass().getName());
        assertEquals(options, held[3].getClass().getName());
        // A runtime without the JDK's extended options (jlinked without
        // jdk.unsupported) cannot hold it: the loader then passes over
        // shared folders.
        assertNull(WindowsFolders.heldOpenOptions("com.sun.nio.file.NoSuchOptions"));
        // Elsewhere the trusted folders and the file key guard the copy.
        assertNull(new PosixFolders(0).held());
        assertNull(new PosixFolders(0).cannotHold());
    }

    /** An option no file system knows: opening with it fails, showing who opened with it. */
    enum Marker implements OpenOption { HELD_BY_THE_RULE }

    @Test
    void theCopyIsCheckedThroughTheHandleTheRuleAsksFor(@TempDir Path temp) throws Exception {
        PosixFolders posix = PosixFolders.forThisProcess();
        FolderRule marked = new DelegatingRule(posix) {
            @Override
            OpenOption[] held() {
                return new OpenOption[] {StandardOpenOption.READ, Marker.HELD_BY_THE_RULE};
            }
        };
        byte[] bytes = "a library".getBytes(StandardCharsets.US_ASCII);
        Path folder = temp.toRealPath();
        Path copy = Files.write(folder.resolve("libzozudu.so"), bytes);
        Files.setPosixFilePermissions(copy, PosixFilePermissions.fromString("rw-------"));
        LibraryCopy copier = carried(bytes, marked);
        UnsupportedOperationException opened = assertThrows(UnsupportedOperationException.class,
                () -> copier.load(marked.walkTo(folder, folder), copy));
        assertTrue(String.valueOf(opened.getMessage()).contains("HELD_BY_THE_RULE"), opened.toString());
    }

    static LibraryCopy carried(byte[] bytes, FolderRule rule) {
        CRC32 crc = new CRC32();
        crc.update(bytes);
        return new LibraryCopy(null, "linux-x86-64/libzozudu.so", bytes.length, crc.getValue(), "a".repeat(64), rule,
                new Notes(null));
    }

    /** A rule that does what another does, for a test to change one answer. */
    static class DelegatingRule extends FolderRule {
        final FolderRule rule;

        DelegatingRule(FolderRule rule) {
            this.rule = rule;
        }

        @Override
        FolderRule walk() {
            return rule.walk();
        }

        @Override
        String level(Path level, boolean written) throws IOException {
            return rule.level(level, written);
        }

        @Override
        String file(Path file) throws IOException {
            return rule.file(file);
        }

        @Override
        Object fileKey() {
            return rule.fileKey();
        }

        @Override
        void makeFolder(Path folder) throws IOException {
            rule.makeFolder(folder);
        }

        @Override
        Path makeFreshFolder(Path parent, String prefix) throws IOException {
            return rule.makeFreshFolder(parent, prefix);
        }

        @Override
        FileAttribute<?>[] newFile() {
            return rule.newFile();
        }

        @Override
        boolean isOwnFolder(Path folder) throws IOException {
            return rule.isOwnFolder(folder);
        }

        @Override
        OpenOption[] held() {
            return rule.held();
        }

        @Override
        String cannotHold() {
            return rule.cannotHold();
        }

        @Override
        Object fileKey(Path file) throws IOException {
            return rule.fileKey(file);
        }
    }

    @ParameterizedTest
    @CsvSource({
        "/tmp/zozudu.jar", "/tmp/a b/zozudu.jar", "/tmp/a+b/zozudu.jar", "/tmp/100%/zozudu.jar",
        "/tmp/\u674e\u00e9/zozudu.jar", "/tmp/\ud83d\ude00/zozudu.jar", "/tmp/a#b;c?d/zozudu.jar",
    })
    void theJarIsTheFileItsClassLoaderNamesByUrl(String path) throws Exception {
        // As the class path gives it, and as java.net.URI would read it back.
        java.net.URL url = new java.io.File(path).toURI().toURL();
        assertEquals(new java.io.File(url.toURI()), JarBytes.fileOf(url), url.toString());
        assertEquals(path, JarBytes.fileOf(url).getPath());
    }

    @Test
    void aPartialCopyIsRemovedUnderTheNameItsWriterGaveIt(@TempDir Path temp) throws Exception {
        // The writer stops mid-copy (a JVM killed there leaves its partial
        // file); the cleaner, run as a later start would run it, must know
        // that file by the name the writer gave it.
        FolderRule rule = PosixFolders.forThisProcess();
        String sha256 = "b".repeat(64);
        Path root = temp.toRealPath().resolve("zozudu");
        Path version = Files.createDirectories(root.resolve(sha256));
        Path copy = version.resolve("libzozudu.so");
        byte[] bytes = new byte[300_000];
        LibraryCopy library = carried(bytes, rule);
        CountDownLatch midWrite = new CountDownLatch(1);
        CountDownLatch resume = new CountDownLatch(1);
        InputStream stalling = new InputStream() {
            int given;

            @Override
            public int read() {
                throw new UnsupportedOperationException();
            }

            @Override
            public int read(byte[] buffer, int offset, int length) throws IOException {
                if (given >= 1000) {
                    midWrite.countDown();
                    try {
                        resume.await();
                    } catch (InterruptedException e) {
                        throw new IOException(e);
                    }
                    return -1;
                }
                given += 1000;
                return 1000;
            }
        };
        AtomicReference<Throwable> writerFailed = new AtomicReference<>();
        Thread writer = new Thread(() -> {
            try {
                CopyWriter.write(rule, copy, stalling, library, false);
            } catch (FolderRule.Refused e) {
                // Expected: the cut-short bytes are not the library.
            } catch (Throwable e) {
                writerFailed.set(e);
            }
        });
        writer.start();
        assertTrue(midWrite.await(30, TimeUnit.SECONDS));
        List<Path> partial;
        try (Stream<Path> files = Files.list(version)) {
            partial = files.collect(Collectors.toList());
        }
        assertEquals(1, partial.size(), "the writer's partial file: " + partial);

        new Leftovers(rule, "libzozudu.so", new Notes(null), System.currentTimeMillis()).sweepCache(root,
                sha256);
        assertTrue(Files.exists(partial.get(0)), "a partial file being written now is left alone");
        long later = System.currentTimeMillis() + Leftovers.STALE_MILLIS + 60_000;
        new Leftovers(rule, "libzozudu.so", new Notes(null), later).sweepCache(root, sha256);
        assertFalse(Files.exists(partial.get(0)), "the same file, left over, is removed");

        resume.countDown();
        writer.join(30_000);
        assertNull(writerFailed.get());
        try (Stream<Path> files = Files.list(version)) {
            assertEquals(List.of(), files.collect(Collectors.toList()), "the cut-short copy never takes the name");
        }
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        // Before 17 a path its ANSI code page cannot spell is passed over ...
        "Windows 10 | 1.8.0_392 | Cp1252 | C:\\Users\\\u0416\u0435\u043d\u044f\\AppData\\Local\\zozudu\\x\\zozudu.dll | passed",
        "Windows 10 | 11.0.21 | Cp1252 | C:\\Users\\\u674e\\AppData\\Local\\zozudu\\x\\zozudu.dll                 | passed",
        "Windows 10 | 16.0.2 | Cp1252 | C:\\Users\\\u00e9\u0416\\zozudu.dll                                         | passed",
        // ... one it can spell is not ...
        "Windows 10 | 1.8 | Cp1252 | C:\\Users\\Ren\u00e9\\AppData\\Local\\zozudu\\x\\zozudu.dll              | ",
        "Windows 10 | 11  | MS936  | C:\\Users\\\u674e\\AppData\\Local\\zozudu\\x\\zozudu.dll                 | ",
        "Windows 10 | 1.8 | Cp1251 | C:\\Users\\\u0416\u0435\u043d\u044f\\zozudu.dll                          | ",
        // ... nor on 17 and later, nor off Windows, nor with an encoding this JVM does not know.
        "Windows 10 | 17.0.15 | Cp1252 | C:\\Users\\\u674e\\zozudu.dll                                             | ",
        "Windows 10 | 21  | Cp1252 | C:\\Users\\\u674e\\zozudu.dll                                             | ",
        "Linux      | 1.8 | ANSI_X3.4-1968 | /home/\u674e/zozudu.dll                                             | ",
        "Windows 10 | 1.8 | x-no-such-code-page | C:\\Users\\\u674e\\zozudu.dll                                | ",
    })
    void beforeJava17WindowsPassesOverAPathItsCodePageCannotSpell(String os, String version, String encoding,
            String path, String expected) {
        String reason = jvm(os, "amd64", "64", version, encoding).unspellable(path);
        if (expected == null) {
            assertNull(reason, path);
        } else {
            assertEquals("Java " + version + " on Windows cannot load a path that its sun.jnu.encoding " + encoding
                    + " cannot spell", reason);
        }
    }

    @Test
    void aJvmTheJarHasNothingForIsToldItsProcessorAndWhatTheJarCarries() {
        List<String> released = List.of("win32-x86-64/zozudu.dll", "win32-x86/zozudu.dll");
        assertEquals("The jar carries no zozudu library for this JVM (os.arch ppc64le, looked for "
                + "win32-ppc64le/zozudu.dll); it carries: win32-x86-64/zozudu.dll, win32-x86/zozudu.dll",
                NativeLoader.noLibraryFor(jvm("Windows 10", "ppc64le", "64", "17", "Cp1252"), released));
        assertEquals("zozudu is a library for Windows; this JVM runs on Mac OS X, os.arch aarch64 (looked for "
                + "macosx-aarch64/" + System.mapLibraryName("zozudu") + "), and the jar carries: none",
                NativeLoader.noLibraryFor(jvm("Mac OS X", "aarch64", "64", "17", "UTF-8"), List.of()));
    }

    @Test
    void everyFailureValueInTheMethodTableReadsAsItsResultType() throws Exception {
        List<Main.Row> rows = Main.readTable();
        for (Main.Row row : rows) {
            if (row.failure.equals("-")) {
                continue;
            }
            Object value = Main.literal(row.failure, row.result);
            Class<?> expected = row.result.equals("int") ? Integer.class
                    : row.result.equals("long") ? Long.class
                    : row.result.equals("float") ? Float.class
                    : row.result.equals("boolean") ? Boolean.class : String.class;
            assertTrue(value == null ? row.result.equals("String") : expected.isInstance(value),
                    row.method + ": " + row.failure);
        }
        assertEquals("No Root Directory", Main.literal("\"No Root Directory\"", "String"));
        assertEquals(-1L, Main.literal("-1", "long"));
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "C:\\WINDOWS | C:\\",
        "D:\\Windows | D:\\",
        "''          | C:\\",
        "\\\\server\\share | C:\\",
    })
    void theReportAsksAboutTheDriveOfTheWindowsFolder(String windowsDirectory, String root) {
        assertEquals(root, Main.driveRoot(windowsDirectory));
    }
}
