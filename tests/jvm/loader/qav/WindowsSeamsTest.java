package qav;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.UserPrincipal;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The Windows rule over the facts a Windows JVM would read, passed in: the
 * default ACLs of a standard Windows 10/11 installation (as icacls shows
 * them and Microsoft documents them), changed one fact at a time, walked by
 * the same code that walks the real file system. Paths stand for the
 * drive's levels: "/" is C:\, "/Users/alice" is C:\Users\alice.
 */
class WindowsSeamsTest {
    static final String USER = "S-1-5-21-1004336348-1177238915-682003330-1001";
    /** A local account of the same name as a domain user, on another authority: another SID. */
    static final String NAMESAKE = "S-1-5-21-3623811015-3361044348-30300820-1001";
    static final String OTHER_USER = "S-1-5-21-1004336348-1177238915-682003330-1002";
    static final String USERS = "S-1-5-32-545";
    static final String AUTHENTICATED_USERS = "S-1-5-11";
    static final String EVERYONE = "S-1-1-0";
    static final String CREATOR_OWNER = "S-1-3-0";
    static final String APP_PACKAGES = "S-1-15-2-1";
    static final String SYSTEM = WindowsRule.SYSTEM;
    static final String ADMINISTRATORS = WindowsRule.ADMINISTRATORS;
    static final String TRUSTED_INSTALLER = WindowsRule.TRUSTED_INSTALLER;

    // icacls' basic rights as access masks: full, modify, read and execute;
    // the specific ones by their letters: S synchronize, WD add file, AD add
    // subfolder, X traverse, D delete, DC delete child, WDAC, WO.
    static final int F = 0x1F01FF;
    static final int M = 0x1301BF;
    static final int RX = 0x1200A9;
    static final int S = 0x100000;
    static final int WD = WindowsRule.WRITE_DATA;
    static final int AD = WindowsRule.APPEND_DATA;
    static final int X = WindowsRule.EXECUTE;
    static final int D = WindowsRule.DELETE;
    static final int DC = WindowsRule.DELETE_CHILD;
    static final int WDAC = WindowsRule.WRITE_DAC;
    static final int WO = WindowsRule.WRITE_OWNER;

    static final String SHA = "0123456789abcdef".repeat(4);
    static final String LOCAL = "/Users/alice/AppData/Local";

    static WindowsRule.Ace allow(String sid, int mask) {
        return new WindowsRule.Ace(true, sid, mask, false);
    }

    /** (IO): an entry only for what the folder will hold. */
    static WindowsRule.Ace inheritOnly(String sid, int mask) {
        return new WindowsRule.Ace(true, sid, mask, true);
    }

    static WindowsRule.Ace deny(String sid, int mask) {
        return new WindowsRule.Ace(false, sid, mask, false);
    }

    static WindowsRule.Facts folder(String owner, WindowsRule.Ace... acl) {
        return new WindowsRule.Facts(false, true, owner, List.of(acl));
    }

    static WindowsRule.Facts junction(WindowsRule.Facts target) {
        return new WindowsRule.Facts(true, true, target.owner, target.acl);
    }

    /** What the loader gives the folders it makes: the user and the system, nobody else. */
    static WindowsRule.Facts loaderMade(String owner) {
        return folder(owner, allow(USER, F), allow(SYSTEM, F), allow(ADMINISTRATORS, F));
    }

    /** A standard installation with alice's cache and a copy in it. */
    static Map<String, WindowsRule.Facts> standard() {
        Map<String, WindowsRule.Facts> world = new HashMap<>();
        // C:\ : Authenticated Users may create folders in it (AD) and modify
        // what they hold (inherit-only M); nobody else may delete or change it.
        world.put("/", folder(TRUSTED_INSTALLER, allow(ADMINISTRATORS, F), allow(SYSTEM, F), allow(USERS, RX),
                inheritOnly(AUTHENTICATED_USERS, M), allow(AUTHENTICATED_USERS, AD)));
        // C:\Users: read for Users and Everyone.
        world.put("/Users", folder(SYSTEM, allow(SYSTEM, F), allow(ADMINISTRATORS, F), allow(USERS, RX),
                inheritOnly(USERS, 0), allow(EVERYONE, RX), inheritOnly(EVERYONE, 0)));
        // The profile, and AppData and AppData\Local inheriting its entries.
        WindowsRule.Facts profile = folder(SYSTEM, allow(SYSTEM, F), allow(ADMINISTRATORS, F), allow(USER, F));
        world.put("/Users/alice", profile);
        world.put("/Users/alice/AppData", folder(USER, profile.acl.toArray(new WindowsRule.Ace[0])));
        world.put(LOCAL, folder(USER, profile.acl.toArray(new WindowsRule.Ace[0])));
        world.put(LOCAL + "/zozudu", loaderMade(USER));
        world.put(LOCAL + "/zozudu/" + SHA, loaderMade(USER));
        world.put(LOCAL + "/zozudu/" + SHA + "/zozudu.dll", file(USER));
        // C:\Windows, TrustedInstaller's, and C:\Windows\Temp, where Users
        // may add files and folders (CI: this folder and the folders it holds).
        world.put("/Windows", folder(TRUSTED_INSTALLER, allow(TRUSTED_INSTALLER, F), inheritOnly(TRUSTED_INSTALLER, F),
                allow(SYSTEM, M), inheritOnly(SYSTEM, F), allow(ADMINISTRATORS, M), inheritOnly(ADMINISTRATORS, F),
                allow(USERS, RX), inheritOnly(USERS, 0), inheritOnly(CREATOR_OWNER, F), allow(APP_PACKAGES, RX)));
        world.put("/Windows/Temp", folder(SYSTEM, allow(SYSTEM, F), allow(ADMINISTRATORS, F),
                allow(USERS, S | WD | AD | X), inheritOnly(CREATOR_OWNER, F)));
        world.put("/Windows/Temp/zozudu-8731", loaderMade(USER));
        world.put("/Windows/Temp/zozudu-8731/zozudu.dll", file(USER));
        // A folder of a fixed name that another start made there by the
        // parent's inheritance: Users may add to it, its creator owns it.
        world.put("/Windows/Temp/zozudu", folder(OTHER_USER, allow(SYSTEM, F), allow(ADMINISTRATORS, F),
                allow(USERS, S | WD | AD | X), allow(OTHER_USER, F)));
        return world;
    }

    static WindowsRule.Facts file(String owner) {
        return new WindowsRule.Facts(false, false, owner, List.of(allow(USER, F), allow(SYSTEM, F),
                allow(ADMINISTRATORS, F)));
    }

    /**
     * Walks to the folder as the loader does (levels from firstWritten
     * down are written into) and judges the file in it, if named: null
     * when all is trusted, else the refusal.
     */
    static String walk(String user, Map<String, WindowsRule.Facts> world, String folder, String firstWritten,
            String file) throws IOException {
        WindowsFolders rule = new WindowsFolders(user, Map.of(), path -> world.get(path.toString()));
        try {
            FolderRule walk = rule.walkTo(Paths.get(folder), firstWritten == null ? null : Paths.get(firstWritten));
            return file == null ? null : walk.file(Paths.get(folder, file));
        } catch (FolderRule.Refused e) {
            return e.getMessage();
        }
    }

    static Stream<Arguments> defaultsAndOneChangeEach() {
        String version = LOCAL + "/zozudu/" + SHA;
        return Stream.of(
            Arguments.of("the user's cache below the profile", Map.of(), version, LOCAL, "zozudu.dll", null),
            Arguments.of("a service, whose folders SYSTEM owns", Map.of(LOCAL + "/zozudu", loaderMade(SYSTEM)),
                version, LOCAL, "zozudu.dll", null),
            Arguments.of("an elevated administrator's, owned by Administrators",
                Map.of(LOCAL + "/zozudu", loaderMade(ADMINISTRATORS)), version, LOCAL, "zozudu.dll", null),
            Arguments.of("a fixed name in C:\\Windows\\Temp, where Users add folders", Map.of(),
                "/Windows/Temp/zozudu", "/Windows/Temp",
                null, "/Windows/Temp lets " + USERS + " add files or folders to it"),
            Arguments.of("a folder the loader made there with a fresh name", Map.of(),
                "/Windows/Temp/zozudu-8731", "/Windows/Temp/zozudu-8731", "zozudu.dll", null),
            Arguments.of("a junction at AppData\\Local",
                Map.of(LOCAL, junction(standard().get(LOCAL))), version, LOCAL, "zozudu.dll",
                LOCAL + " is a junction, symbolic link or other reparse point"),
            Arguments.of("a junction at the profile",
                Map.of("/Users/alice", junction(standard().get("/Users/alice"))), version, LOCAL, null,
                "/Users/alice is a junction"),
            Arguments.of("the copy a reparse point",
                Map.of(version + "/zozudu.dll", new WindowsRule.Facts(true, false, USER, List.of())), version, LOCAL,
                "zozudu.dll", "zozudu.dll is a junction"),
            Arguments.of("zozudu owned by a local namesake of the domain user",
                Map.of(LOCAL + "/zozudu", loaderMade(NAMESAKE)), version, LOCAL, null,
                LOCAL + "/zozudu is owned by " + NAMESAKE + ", neither by " + USER),
            Arguments.of("the copy owned by another user", Map.of(version + "/zozudu.dll", file(OTHER_USER)),
                version, LOCAL, "zozudu.dll", "zozudu.dll is owned by " + OTHER_USER),
            Arguments.of("Everyone may delete the version folder",
                Map.of(version, folder(USER, allow(USER, F), allow(EVERYONE, D))), version, LOCAL, null,
                version + " lets " + EVERYONE + " delete it, change its permissions or take it (access mask 0x10000)"),
            Arguments.of("Users may change the profile's permissions",
                Map.of("/Users/alice", folder(SYSTEM, allow(USER, F), allow(USERS, WDAC))), version, LOCAL, null,
                "/Users/alice lets " + USERS + " delete it"),
            Arguments.of("Authenticated Users may take C:\\Users",
                Map.of("/Users", folder(SYSTEM, allow(SYSTEM, F), allow(AUTHENTICATED_USERS, WO))), version, LOCAL,
                null, "/Users lets " + AUTHENTICATED_USERS + " delete it"),
            Arguments.of("AppData lets Users delete what it holds",
                Map.of("/Users/alice/AppData", folder(USER, allow(USER, F), allow(USERS, DC))), version, LOCAL, null,
                "the folder holding " + LOCAL + " lets " + USERS + " delete what it holds"),
            Arguments.of("the copy's folder lets Everyone add files",
                Map.of(version, folder(USER, allow(USER, F), allow(EVERYONE, WD))), version, LOCAL, "zozudu.dll",
                version + " lets " + EVERYONE + " add files or folders to it"),
            Arguments.of("only its children would let Everyone in (inherit-only)",
                Map.of(version, folder(USER, allow(USER, F), inheritOnly(EVERYONE, F))), version, LOCAL, null, null),
            Arguments.of("a deny entry does not excuse an allow",
                Map.of(version, folder(USER, deny(EVERYONE, D), allow(EVERYONE, D))), version, LOCAL, null,
                version + " lets " + EVERYONE + " delete it"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("defaultsAndOneChangeEach")
    void theRuleHoldsToTheDefaultsOfAStandardInstallation(String what, Map<String, WindowsRule.Facts> changes,
            String folder, String firstWritten, String file, String refusal) throws IOException {
        Map<String, WindowsRule.Facts> world = standard();
        world.putAll(changes);
        String actual = walk(USER, world, folder, firstWritten, file);
        if (refusal == null) {
            assertNull(actual, what);
        } else {
            assertTrue(actual != null && actual.contains(refusal), what + ": " + actual);
        }
    }

    @Test
    void aServiceRunningAsSystemTrustsWhatSystemOwns() throws IOException {
        Map<String, WindowsRule.Facts> world = standard();
        world.put("/Windows/System32", folder(TRUSTED_INSTALLER, allow(SYSTEM, F), allow(USERS, RX)));
        world.put("/Windows/System32/config", folder(SYSTEM, allow(SYSTEM, F)));
        assertNull(walk(SYSTEM, world, "/Windows/System32/config", "/Windows/System32/config", null));
        assertTrue(walk(USER, world, "/Windows/Temp/zozudu", "/Windows/Temp", null).contains(" add files"));
    }

    /** A principal as the JDK's: equal by SID, named by account (or by SID when none maps). */
    static UserPrincipal principal(String sid, String name) {
        return new UserPrincipal() {
            @Override
            public String getName() {
                return name;
            }

            @Override
            public boolean equals(Object other) {
                return other instanceof UserPrincipal && other.hashCode() == hashCode();
            }

            @Override
            public int hashCode() {
                return sid.hashCode();
            }
        };
    }

    @Test
    void principalsAreToldBySidNeverByName() {
        UserPrincipal domainAlice = principal(USER, "CORP\\alice");
        WindowsFolders rule = new WindowsFolders(USER, Map.of(USER, domainAlice, SYSTEM,
                principal(SYSTEM, "NT AUTHORITY\\SYSTEM")));
        assertEquals(USER, rule.sidOf(principal(USER, "CORP\\alice")));
        assertEquals(SYSTEM, rule.sidOf(principal(SYSTEM, "NT-AUTORIT\u00c4T\\SYSTEM")), "a localised name");
        // The local namesake: the same account name, another SID, never the user.
        assertEquals("PC\\alice", rule.sidOf(principal(NAMESAKE, "PC\\alice")));
        assertEquals("CORP\\alice", rule.sidOf(principal(OTHER_USER, "CORP\\alice")), "a name alone proves nothing");
        // A SID that maps to no account is named by the SID itself.
        assertEquals(OTHER_USER, rule.sidOf(principal(OTHER_USER, OTHER_USER)));
        assertEquals("PC\\S-1-5-18", rule.sidOf(principal(NAMESAKE, "PC\\S-1-5-18")), "an account named like a SID");
    }

    static Properties properties(String... pairs) {
        Properties properties = new Properties();
        for (int i = 0; i < pairs.length; i += 2) {
            properties.setProperty(pairs[i], pairs[i + 1]);
        }
        return properties;
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', nullValues = "null", value = {
        "Windows 10 | null            | null                 | %LOCALAPPDATA% is not set",
        "Windows 10 | ''              | null                 | %LOCALAPPDATA% is empty",
        "Windows 10 | AppData\\Local  | null                 | %LOCALAPPDATA% is not an absolute path",
        "Windows 10 | /Users/a/Local. | null                 | %LOCALAPPDATA% has a name ending in a dot or space",
        "Linux      | null            | ''                   | zozudu.cache.dir is empty",
        "Linux      | null            | cache                | zozudu.cache.dir is not an absolute path",
        "Linux      | null            | /ca\u0000che         | zozudu.cache.dir names no path this file system can hold",
    })
    void anEmptyOrRelativeCacheFolderIsNoFolderAtAllNotTheCurrentOne(String os, String localAppData, String cacheDir,
            String refusal) throws Exception {
        Map<String, String> environment = new HashMap<>();
        if (localAppData != null) {
            environment.put("LOCALAPPDATA", localAppData);
        }
        Properties properties = properties("java.io.tmpdir", "/tmp", "user.home", "/home/a");
        if (cacheDir != null) {
            properties.setProperty("zozudu.cache.dir", cacheDir);
        }
        JvmFacts jvm = LoaderSeamsTest.jvm(os, "amd64", "64", "17", "UTF-8");
        String[] cache = NativeLoader.userCache(jvm, properties, environment);
        FolderRule.Refused refused = assertThrows(FolderRule.Refused.class,
                () -> NativeLoader.parentFolder(jvm, cache));
        assertTrue(refused.getMessage().startsWith(refusal), refused.getMessage());
        assertEquals(Paths.get("/tmp"), NativeLoader.parentFolder(jvm, NativeLoader.sharedTemporary(properties)));
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', nullValues = "null", value = {
        "/xdg     | /home/a | /xdg",
        "xdg      | /home/a | /home/a/.cache",
        "''       | /home/a | /home/a/.cache",
        "null     | /home/a | /home/a/.cache",
        "null     | ''      | null",
        "null     | home    | null",
    })
    void elsewhereTheCacheIsXdgsWhenAbsoluteElseTheHomesDotCache(String xdg, String home, String parent)
            throws Exception {
        Map<String, String> environment = new HashMap<>();
        if (xdg != null) {
            environment.put("XDG_CACHE_HOME", xdg);
        }
        JvmFacts jvm = LoaderSeamsTest.jvm("Linux", "amd64", "64", "17", "UTF-8");
        Properties properties = properties("user.home", home);
        String[] cache = NativeLoader.userCache(jvm, properties, environment);
        if (parent == null) {
            assertThrows(FolderRule.Refused.class, () -> NativeLoader.parentFolder(jvm, cache));
        } else {
            assertEquals(Path.of(parent), NativeLoader.parentFolder(jvm, cache));
        }
        assertEquals("java.io.tmpdir is not set", assertThrows(FolderRule.Refused.class,
                () -> NativeLoader.parentFolder(jvm, NativeLoader.sharedTemporary(properties))).getMessage());
    }
}
