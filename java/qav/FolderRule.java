package qav;

import java.io.IOException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.attribute.FileAttribute;

/**
 * How one kind of system decides that nobody but the user running this JVM
 * (and the system itself) can remove, rename or replace a folder or file,
 * and how it makes folders and files that only that user can write. The
 * walk reads every level from the file system's root down without
 * following links, and nothing is made inside a level before it is
 * trusted.
 */
abstract class FolderRule {
    /** What a check answers for a name that does not exist. */
    static final String MISSING = new String("does not exist");

    /** A place that may not be used, and why. */
    static final class Refused extends Exception {
        private static final long serialVersionUID = 1L;

        Refused(String why) {
            super(why, null, false, false);
        }
    }

    /** The refusal of every cache folder when who runs this JVM cannot be told. */
    static Refused unknownUser(Throwable why) {
        return new Refused("the user running this JVM cannot be told (" + why + ")");
    }

    /**
     * A fresh rule for one walk from the root down: each level is judged
     * knowing the one above it, so a walk is asked level by level, in order.
     */
    abstract FolderRule walk();

    /**
     * Null when the folder is trusted, MISSING when there is none, else
     * why not. A level is written when the loader makes or writes
     * something in it.
     */
    abstract String level(Path level, boolean written) throws IOException;

    /** The same for a file in the last level, the copy: null, MISSING or why not. */
    abstract String file(Path file) throws IOException;

    /** What names the file the last call to file() judged (POSIX: device and inode), or null. */
    abstract Object fileKey();


    /** Makes a folder only the user can write; FileAlreadyExistsException when the name is taken. */
    abstract void makeFolder(Path folder) throws IOException;

    /** Makes a folder with a fresh, unpredictable name in the parent, only the user can write. */
    abstract Path makeFreshFolder(Path parent, String prefix) throws IOException;

    /** The attributes a new file gets: readable and writable by the user only. */
    abstract FileAttribute<?>[] newFile();

    /** Whether the name is a real folder (no link) owned by the user, as cleanup asks before it looks inside. */
    abstract boolean isOwnFolder(Path folder) throws IOException;

    /**
     * How the copy is opened while it is checked and loaded, denying
     * others write and delete access; null for a plain read, where the
     * system cannot deny that or this JVM cannot ask for it.
     */
    abstract OpenOption[] held();

    /** Why this JVM cannot hold the copy as its system could, or null. */
    abstract String cannotHold();

    /** What names the file now, read by its path without following links (POSIX), else null. */
    abstract Object fileKey(Path file) throws IOException;

    /**
     * Walks from the root down to the folder, making missing levels only
     * the user can write; every level at or below firstWritten (null: none)
     * counts as written. Answers the walk standing at the folder.
     */
    final FolderRule walkTo(Path folder, Path firstWritten) throws IOException, Refused {
        FolderRule walk = walk();
        Path level = folder.getRoot();
        if (level == null) {
            throw new Refused(folder + " is not an absolute path");
        }
        int names = folder.getNameCount();
        for (int i = -1; i < names; i++) {
            if (i >= 0) {
                level = level.resolve(folder.getName(i));
            }
            boolean written = firstWritten != null && level.startsWith(firstWritten);
            String refusal = walk.level(level, written);
            if (refusal == MISSING) {
                try {
                    makeFolder(level);
                } catch (IOException e) {
                    if (!(e instanceof FileAlreadyExistsException)) {
                        throw e;
                    }
                    // Another start made it meanwhile: judged like any other.
                }
                refusal = walk.level(level, written);
            }
            if (refusal == MISSING) {
                throw new Refused(level + " could not be made");
            }
            if (refusal != null) {
                throw new Refused(refusal);
            }
        }
        return walk;
    }
}
