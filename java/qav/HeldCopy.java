package qav;

import java.io.IOException;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.LinkOption;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.List;

/**
 * The copy checked and loaded through a channel that the rule opens (on
 * Windows denying others write and delete access, so that the file checked
 * is the file loaded), kept open while this class loader lives.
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

    private final LibraryCopy copier;
    private final FolderRule rule;

    HeldCopy(LibraryCopy copier, FolderRule rule) {
        this.copier = copier;
        this.rule = rule;
    }

    /** Loads the copy when its bytes are the jar's (true; false: taken); null when they are not. */
    Boolean loadIfWhole(Path copy, Object key) throws IOException, FolderRule.Refused {
        OpenOption[] held = rule.held();
        FileChannel channel = FileChannel.open(copy, held != null ? held
                : new OpenOption[] {StandardOpenOption.READ, LinkOption.NOFOLLOW_LINKS});
        boolean keep = false;
        try {
            FileLock mark;
            try {
                mark = channel.tryLock(MARK, 1, true);
            } catch (OverlappingFileLockException e) {
                return Boolean.FALSE;
            } catch (IOException e) {
                mark = null;  // a file system without locks: the load itself tells
            }
            if (!copier.isWhole(Channels.newInputStream(channel))) {
                return null;
            }
            if (!copier.load(copy, key, mark == null)) {
                return Boolean.FALSE;
            }
            synchronized (HELD) {
                HELD.add(channel);
            }
            keep = true;
            return Boolean.TRUE;
        } finally {
            if (!keep) {
                channel.close();
            }
        }
    }
}
