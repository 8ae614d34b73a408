package qav;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The loader's choices that depend on the JVM it runs in, with that JVM's
 * facts passed in: how Windows JVMs (which cannot run here) pick their DLL,
 * hold the copy while it loads, and pass over a path they cannot spell.
 */
class LoaderSeamsTest {
    static NativeLoader.Jvm jvm(String os, String arch, String model, String version, String jnuEncoding) {
        return new NativeLoader.Jvm(os, arch, model, version, jnuEncoding);
    }

    static NativeLoader.Jvm windows(String version, String jnuEncoding) {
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

    @Test
    void onWindowsTheCopyIsHeldWithoutWriteOrDeleteSharing() {
        String options = NativeLoader.EXTENDED_OPEN_OPTION;
        for (String version : List.of("1.8", "11", "17", "21")) {
            OpenOption[] held = NativeLoader.heldOpenOptions(windows(version, "Cp1252"), options);
            // Named, not imported: the JDK warns of the class on every compile.
            assertEquals(List.of("READ", "NOSHARE_WRITE", "NOSHARE_DELETE"),
                    Arrays.stream(held).map(String::valueOf).collect(Collectors.toList()), version);
            assertEquals(options, held[1].getClass().getName());
            assertEquals(options, held[2].getClass().getName());
        }
        // A runtime without the JDK's extended options (jlinked without
        // jdk.unsupported) cannot hold it: the caller then passes over
        // shared folders.
        assertNull(NativeLoader.heldOpenOptions(windows("17", "Cp1252"), "com.sun.nio.file.NoSuchOptions"));
        // Elsewhere the folder's owner check guards the copy; these options
        // do not exist there (opening with them fails).
        assertArrayEquals(new OpenOption[] {StandardOpenOption.READ},
                NativeLoader.heldOpenOptions(jvm("Linux", "amd64", "64", "17", "UTF-8"), options));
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
        String reason = NativeLoader.unspellable(jvm(os, "amd64", "64", version, encoding), path);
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

    @Test
    void aFolderOwnedAsThisJvmsNewFoldersAreIsItsOwnWhateverUserNameSays(@TempDir Path temp) throws IOException {
        // A service's user.name names no account, and an elevated
        // administrator's new folders may belong to Administrators: what
        // this JVM makes is still its own; another user's folder is not.
        CacheFolder.Owner service = new CacheFolder.Owner("MACHINE$", null);
        Path made = Files.createDirectory(temp.resolve("made"));
        assertNull(service.refusal(made));
        Path theirs = Files.createDirectory(temp.resolve("theirs"));
        Files.setAttribute(theirs, "unix:uid", NativeLoaderTest.OTHER_USER);
        String refused = service.refusal(theirs);
        assertTrue(refused != null && refused.contains("is owned by " + NativeLoaderTest.OTHER_USER), refused);
        try (java.util.stream.Stream<Path> left = Files.list(theirs)) {
            assertEquals(0, left.count(), "the folder made to learn the owner is removed");
        }
    }
}
