package qav;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.List;

/**
 * Best effort, after a successful load: removes what earlier starts left
 * behind, and only names of the loader's own making (64-hex version
 * folders, numbered folders, copies, partial copies, "zozudu-" folders
 * and their lock files), inside folders already trusted, never through a
 * link: each folder is entered only after it is read, without following
 * links, as a real folder of the user's. Windows refuses to delete a DLL
 * that a running program has loaded; that folder simply stays until a
 * later start.
 */
final class Leftovers {
    /** A partial copy or another version's folder untouched this long is left over, not in use. */
    static final long STALE_MILLIS = 10 * 60 * 1000L;
    /** The file in a "zozudu-" folder whose lock its JVM holds while it lives. */
    static final String LOCK = "lock";
    static final String FRESH_PREFIX = "zozudu-";

    /** Lock files of this JVM's other class loaders' folders: closing them would drop their locks. */
    private static final List<FileChannel> THIS_JVMS = new ArrayList<FileChannel>();

    private final FolderRule rule;
    private final String fileName;
    private final Notes notes;
    private final long before;

    Leftovers(FolderRule rule, String fileName, Notes notes, long now) {
        this.rule = rule;
        this.fileName = fileName;
        this.notes = notes;
        this.before = now - STALE_MILLIS;
    }

    /** In the cache's zozudu folder: other versions' folders, and this version's partial copies. */
    void sweepCache(Path root, String sha256) {
        for (Path version : list(root)) {
            String name = version.getFileName().toString();
            try {
                if (!LibraryCopy.isSha256(name) || !rule.isOwnFolder(version)) {
                    continue;
                }
                if (name.equals(sha256)) {
                    sweepPartials(version);
                    for (Path numbered : list(version)) {
                        if (LibraryCopy.isCopyNumber(numbered.getFileName().toString()) && rule.isOwnFolder(numbered)) {
                            sweepPartials(numbered);
                        }
                    }
                } else if (modified(version) < before) {
                    removeVersion(version);
                }
            } catch (IOException e) {
                notes.note("left over: " + version, "kept (" + e + ")");
            }
        }
    }

    /** In java.io.tmpdir: the user's "zozudu-" folders whose JVM no longer holds their lock. */
    void sweepFresh(Path parent, Path own) {
        for (Path folder : list(parent)) {
            String name = folder.getFileName().toString();
            try {
                if (!name.startsWith(FRESH_PREFIX) || folder.equals(own) || !rule.isOwnFolder(folder)) {
                    continue;
                }
                FileChannel lock;
                try {
                    lock = FileChannel.open(folder.resolve(LOCK), StandardOpenOption.READ, StandardOpenOption.WRITE,
                            LinkOption.NOFOLLOW_LINKS);
                } catch (NoSuchFileException e) {
                    if (modified(folder) < before) {
                        removeFresh(folder);  // its JVM stopped before it made the lock
                    }
                    continue;
                }
                boolean close = true;
                try {
                    FileLock held = lock.tryLock();
                    if (held != null) {
                        removeFresh(folder);
                    }
                } catch (OverlappingFileLockException e) {
                    synchronized (THIS_JVMS) {
                        THIS_JVMS.add(lock);
                    }
                    close = false;
                } finally {
                    if (close) {
                        lock.close();
                    }
                }
            } catch (IOException e) {
                notes.note("left over: " + folder, "kept (" + e + ")");
            }
        }
    }

    private void sweepPartials(Path folder) {
        for (Path file : list(folder)) {
            if (CopyWriter.isPartial(file.getFileName().toString(), fileName)) {
                try {
                    if (modified(file) < before) {
                        remove(file);
                    }
                } catch (IOException e) {
                    notes.note("left over: " + file, "kept (" + e + ")");
                }
            }
        }
    }

    private void removeVersion(Path version) throws IOException {
        for (Path entry : list(version)) {
            if (LibraryCopy.isCopyNumber(entry.getFileName().toString()) && rule.isOwnFolder(entry)) {
                removeCopies(entry);
                remove(entry);
            }
        }
        removeCopies(version);
        remove(version);
    }

    private void removeFresh(Path folder) throws IOException {
        removeCopies(folder);
        for (Path file : list(folder)) {
            if (CopyWriter.isPartial(file.getFileName().toString(), LOCK)) {
                remove(file);
            }
        }
        remove(folder.resolve(LOCK));
        remove(folder);
    }

    private void removeCopies(Path folder) throws IOException {
        for (Path file : list(folder)) {
            String name = file.getFileName().toString();
            if (name.equals(fileName) || CopyWriter.isPartial(name, fileName)) {
                remove(file);
            }
        }
    }

    private void remove(Path path) throws IOException {
        Files.deleteIfExists(path);
        notes.note("left over: " + path, "removed");
    }


    private static long modified(Path path) throws IOException {
        return Files.getLastModifiedTime(path, LinkOption.NOFOLLOW_LINKS).toMillis();
    }

    /**
     * The names in a folder already trusted (java.io lists them without
     * the first-use cost of the JDK's directory streams).
     */
    private static List<Path> list(Path folder) {
        List<Path> entries = new ArrayList<Path>();
        String[] names = folder.toFile().list();
        if (names != null) {
            for (String name : names) {
                try {
                    entries.add(folder.resolve(name));
                } catch (RuntimeException e) {
                    // A name this file system cannot give as a Path: not one of ours.
                }
            }
        }
        return entries;
    }
}
