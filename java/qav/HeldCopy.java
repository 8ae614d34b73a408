package qav;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.LinkOption;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.List;

/**
 * The copy opened through a channel for its check and load, as the rule
 * asks (on Windows denying others write and delete access, so that the
 * file checked is the file loaded), kept open while this class loader
 * lives.
 *
 * <p>The class loader that binds a copy marks it with a shared lock on a
 * byte far beyond its end. The JVM keeps one table of the locks all its
 * class loaders hold, so a second class loader learns that the copy is
 * taken in this JVM from its attempt to lock the same byte, without
 * reading it; other processes are not hindered, the lock being shared and
 * beyond the file's bytes.
 */
final class HeldCopy {
    /** The byte whose lock marks a copy as bound to a class loader of this JVM. */
    static final long MARK = Long.MAX_VALUE - 1;

    /** The handles of the loaded copy, held while this class loader lives. */
    private static final List<FileChannel> HELD = new ArrayList<FileChannel>();

    private HeldCopy() {
    }

    /**
     * The copy opened with the rule's options (a plain read where it has
     * none) and marked as this class loader's; null when another class
     * loader of this JVM has marked it. marked[0] tells whether the mark
     * could be made (a file system without locks cannot).
     */
    static FileChannel open(FolderRule rule, Path copy, boolean[] marked) throws IOException {
        OpenOption[] held = rule.held();
        FileChannel channel = FileChannel.open(copy, held != null ? held
                : new OpenOption[] {StandardOpenOption.READ, LinkOption.NOFOLLOW_LINKS});
        try {
            marked[0] = channel.tryLock(MARK, 1, true) != null;
        } catch (OverlappingFileLockException e) {
            channel.close();
            return null;
        } catch (IOException e) {
            marked[0] = false;  // a file system without locks: the load itself tells
        }
        return channel;
    }

    /** Keeps the channel of the loaded copy open, and its mark, while this class loader lives. */
    static void keep(FileChannel channel) {
        synchronized (HELD) {
            HELD.add(channel);
        }
    }
}
