package qav;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static qav.AttackStage.*;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;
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
import qav.Victims.Attacker;
import qav.Victims.Launched;
import qav.Victims.Run;
import qav.Victims.Start;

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
    @BeforeAll
    static void usersAndStage() throws Exception {
        AttackStage.setUp();
    }

    @AfterAll
    static void removeUsers() throws Exception {
        AttackStage.tearDown();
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
                runs.addAll(Victims.runAll(starts));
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
        List<Run> runs = Victims.runAll(starts);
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
        List<String> forms = new ArrayList<>(List.of(Sha256.of(bytes), Sha256.of(bytes).toUpperCase()));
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
        for (Run run : Victims.runAll(starts)) {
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
}
