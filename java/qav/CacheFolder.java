package qav;

import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.regex.Pattern;

/**
 * One place the jar's library may be copied to before it is loaded:
 * {@code <parent>/zozudu/<sha256>/} and, for the second and further class
 * loaders of one JVM, {@code <parent>/zozudu/<sha256>/<n>/}. Every folder
 * from {@code zozudu/} down must belong to the user running the JVM (or to
 * the owner the folders it makes get: see {@link Owner}) and,
 * where the file system has POSIX permissions, be writable by nobody else,
 * so that nobody else can put another file in the copy's place. Of the
 * parents, only the fallback (shared, as {@code java.io.tmpdir} may be) is
 * checked, and only for its owner.
 */
final class CacheFolder {
    /** A .part or an older version's folder untouched this long is left over, not in use. */
    static final long STALE_MILLIS = 10 * 60 * 1000L;

    private static final Pattern HASH = Pattern.compile("[0-9a-f]{64}");

    private final File parent;
    private final boolean fallback;
    private final Owner owner;

    CacheFolder(File parent, boolean fallback, Owner owner) {
        this.parent = parent;
        this.fallback = fallback;
        this.owner = owner;
    }

    /**
     * Where cache folders may go, in order: %LOCALAPPDATA% on Windows (or
     * the zozudu.cache.dir property), then java.io.tmpdir as the fallback.
     */
    static List<CacheFolder> candidates(NativeLoader.Jvm jvm, Owner owner) {
        List<CacheFolder> folders = new ArrayList<CacheFolder>();
        String local = System.getProperty(NativeLoader.CACHE_DIR_PROPERTY);
        if (local == null && jvm.isWindows()) {
            local = System.getenv("LOCALAPPDATA");
        }
        if (local != null && !local.isEmpty()) {
            folders.add(new CacheFolder(new File(local), false, owner));
        }
        folders.add(new CacheFolder(new File(System.getProperty("java.io.tmpdir")), true, owner));
        return folders;
    }

    File path() {
        return parent;
    }

    boolean isFallback() {
        return fallback;
    }

    private File root() {
        return new File(parent, NativeLoader.NAME);
    }

    /** The file of copy number n (1 for the first class loader). */
    File copy(String sha256, int number, String fileName) {
        File folder = new File(root(), sha256);
        return new File(number == 1 ? folder : new File(folder, Integer.toString(number)), fileName);
    }

    /** Why the parent itself may not be used, or null. Only a fallback is checked: it is shared. */
    String refusal() {
        if (!fallback) {
            return null;
        }
        if (!parent.isDirectory()) {
            return "no such folder";
        }
        try {
            return owner.refusal(parent.toPath());
        } catch (IOException e) {
            return "its owner cannot be read: " + e;
        }
    }

    /**
     * Makes the folders from zozudu/ down to the given one, writable by
     * their owner only, and says why they may not be used (null when they
     * may): one of them belongs to another user or others may write it.
     */
    String prepare(File folder) throws IOException {
        Files.createDirectories(parent.toPath());
        Path root = root().toPath();
        List<Path> levels = new ArrayList<Path>();
        for (Path level = folder.toPath(); level.startsWith(root); level = level.getParent()) {
            levels.add(0, level);
        }
        // Each level is checked before anything is made inside it.
        for (Path level : levels) {
            if (!Files.isDirectory(level)) {
                makeFolder(level);
            }
            String refused = owner.refusal(level);
            if (refused == null) {
                refused = writableByOthers(level);
            }
            if (refused != null) {
                return refused;
            }
        }
        return null;
    }

    private static void makeFolder(Path folder) throws IOException {
        try {
            if (Files.getFileAttributeView(folder.getParent(), PosixFileAttributeView.class) != null) {
                FileAttribute<Set<PosixFilePermission>> ownerOnly =
                        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
                Files.createDirectory(folder, ownerOnly);
            } else {
                Files.createDirectory(folder);
            }
        } catch (FileAlreadyExistsException e) {
            if (!Files.isDirectory(folder)) {
                throw e;
            }
            // Another JVM made it meanwhile; it is checked like any other.
        }
    }

    private static String writableByOthers(Path folder) throws IOException {
        PosixFileAttributeView view = Files.getFileAttributeView(folder, PosixFileAttributeView.class);
        if (view == null) {
            return null;
        }
        Set<PosixFilePermission> permissions = view.readAttributes().permissions();
        if (permissions.contains(PosixFilePermission.GROUP_WRITE)
                || permissions.contains(PosixFilePermission.OTHERS_WRITE)) {
            return folder + " may be written by others (" + PosixFilePermissions.toString(permissions) + ")";
        }
        return null;
    }

    /**
     * Writes the library as the copy: to a temporary file in the same
     * folder, renamed into place, so that a JVM starting at the same time
     * never sees a partial copy.
     */
    static void write(File copy, byte[] library, String sha256) throws IOException {
        Path partial = Files.createTempFile(copy.getParentFile().toPath(), copy.getName() + ".", ".part");
        try {
            Files.write(partial, library);
            try {
                Files.move(partial, copy.toPath(), StandardCopyOption.ATOMIC_MOVE,
                        StandardCopyOption.REPLACE_EXISTING);
            } catch (IOException e) {
                // Windows refuses to replace a DLL that another JVM has just
                // put there and holds or loaded; that copy serves as well.
                if (!copy.isFile() || !sha256.equals(NativeLoader.sha256(Files.readAllBytes(copy.toPath())))) {
                    throw e;
                }
            }
        } finally {
            Files.deleteIfExists(partial);
        }
    }

    /**
     * Best effort: removes .part files that a JVM stopped mid-copy left in
     * this version's folders, and other versions' folders, when untouched
     * for a while. Windows refuses to delete a DLL some process has loaded;
     * that folder then stays until a later start.
     */
    void removeStale(String sha256, PrintStream debug) {
        long before = System.currentTimeMillis() - STALE_MILLIS;
        File[] versions = root().listFiles();
        if (versions == null) {
            return;
        }
        for (File version : versions) {
            if (!version.isDirectory() || !HASH.matcher(version.getName()).matches()) {
                continue;
            }
            if (version.getName().equals(sha256)) {
                removePartials(version, before, debug);
            } else if (version.lastModified() < before) {
                report(debug, version, removeTree(version.toPath()));
            }
        }
    }

    private static void removePartials(File version, long before, PrintStream debug) {
        List<File> folders = new ArrayList<File>();
        folders.add(version);
        File[] numbered = version.listFiles();
        for (File folder : numbered == null ? new File[0] : numbered) {
            if (folder.isDirectory() && folder.getName().matches("[0-9]+")) {
                folders.add(folder);
            }
        }
        for (File folder : folders) {
            File[] files = folder.listFiles();
            for (File file : files == null ? new File[0] : files) {
                if (file.isFile() && file.getName().endsWith(".part") && file.lastModified() < before) {
                    report(debug, file, file.delete());
                }
            }
        }
    }

    private static boolean removeTree(Path tree) {
        final boolean[] all = {true};
        try {
            Files.walkFileTree(tree, new SimpleFileVisitor<Path>() {
                @Override
                public FileVisitResult visitFile(Path file, BasicFileAttributes attributes) {
                    all[0] &= file.toFile().delete();
                    return FileVisitResult.CONTINUE;
                }

                @Override
                public FileVisitResult postVisitDirectory(Path folder, IOException e) {
                    all[0] &= folder.toFile().delete();
                    return FileVisitResult.CONTINUE;
                }
            });
        } catch (IOException e) {
            return false;
        }
        return all[0];
    }

    private static void report(PrintStream debug, File stale, boolean removed) {
        if (debug != null) {
            debug.println(NativeLoader.NAME + ": left over: " + stale + (removed ? ": removed" : ": kept (in use)"));
        }
    }

    /**
     * The user running this JVM, against whom folders' owners are checked.
     * Windows may give the folders a process makes another owner than its
     * user: an elevated administrator's go to Administrators where policy
     * says so (the default on Windows Server), a service's to SYSTEM, whose
     * user.name names no account. Such a process would refuse the very
     * folders it made; so a folder is also accepted when its owner is the
     * one a folder this JVM makes inside it gets.
     */
    static final class Owner {
        private final String name;
        private final UserPrincipal principal;
        private UserPrincipal ownFoldersOwner;

        Owner(String name, UserPrincipal principal) {
            this.name = name;
            this.principal = principal;
        }

        static Owner current() {
            String name = System.getProperty("user.name", "");
            UserPrincipal principal = null;
            try {
                principal = java.nio.file.FileSystems.getDefault().getUserPrincipalLookupService()
                        .lookupPrincipalByName(name);
            } catch (IOException e) {
                // Compared by name below.
            } catch (UnsupportedOperationException e) {
                // Compared by name below.
            }
            return new Owner(name, principal);
        }

        /** Why the folder may not be used, or null when the user running this JVM owns it. */
        String refusal(Path folder) throws IOException {
            UserPrincipal actual;
            try {
                actual = Files.getOwner(folder);
            } catch (UnsupportedOperationException e) {
                return null;  // a file system without owners
            }
            if (principal != null ? principal.equals(actual) : isNamed(actual.getName())) {
                return null;
            }
            if (actual.equals(ownFoldersOwner(folder))) {
                return null;
            }
            return folder + " is owned by " + actual.getName() + ", not by " + name + ", who runs this JVM";
        }

        /**
         * The owner a folder this JVM makes in the given one gets: learned
         * once, from a folder made and removed at once; null when none can
         * be made there.
         */
        private synchronized UserPrincipal ownFoldersOwner(Path folder) {
            if (ownFoldersOwner == null) {
                try {
                    Path probe = Files.createTempDirectory(folder, ".owner");
                    try {
                        ownFoldersOwner = Files.getOwner(probe);
                    } finally {
                        Files.deleteIfExists(probe);
                    }
                } catch (IOException e) {
                    return null;
                } catch (SecurityException e) {
                    return null;
                }
            }
            return ownFoldersOwner;
        }

        private boolean isNamed(String account) {
            // Windows names an owner with its domain: DOMAIN\name.
            return account.equalsIgnoreCase(name) || account.toLowerCase(java.util.Locale.ROOT)
                    .endsWith("\\" + name.toLowerCase(java.util.Locale.ROOT));
        }
    }
}
