package qav;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * The rule on systems with POSIX permissions, the one OpenSSH applies to its
 * files: every level is a real folder owned by the user or by root, and
 * none is writable by group or others unless it is sticky (mode 01000,
 * where only a name's owner may remove or rename it) and the next level
 * down belongs to the user.
 *
 * <p>The user is the process's effective uid, never user.name (any command
 * line sets that): on Linux as the kernel states it in /proc/self/status,
 * elsewhere from the JDK's UnixSystem, reached by reflection (the jar is
 * built for Java 8's API) and missing from a runtime made by jlink without
 * jdk.security.auth; then who runs the JVM is unknown and no cache folder
 * is used. UnixSystem gives the real uid, the effective one for any JVM not
 * started setuid.
 */
final class PosixFolders extends FolderRule {
    private static final int TYPE = 0170000;
    private static final int FOLDER = 0040000;
    private static final int REGULAR = 0100000;
    private static final int LINK = 0120000;
    private static final int STICKY = 01000;
    private static final int OTHERS_WRITE = 0022;
    private static final String ATTRIBUTES = "unix:mode,uid,dev,ino";

    private final long uid;
    /** In a walk: the level above, when it is shared and sticky (the next must be the user's). */
    private Path sticky;
    /** In a walk: the file key of the file last judged. */
    private Object key;

    PosixFolders(long uid) {
        this.uid = uid;
    }

    /** The rule for the user running this JVM; Refused when who that is cannot be told. */
    static PosixFolders forThisProcess() throws Refused {
        return new PosixFolders(effectiveUid());
    }

    static long effectiveUid() throws Refused {
        long uid = effectiveUidFromProc();
        if (uid >= 0) {
            return uid;
        }
        try {
            Object system = Class.forName("com.sun.security.auth.module.UnixSystem").getConstructor().newInstance();
            return ((Long) system.getClass().getMethod("getUid").invoke(system)).longValue();
        } catch (Exception e) {
            throw unknownUser(e);
        } catch (LinkageError e) {
            throw unknownUser(e);
        }
    }

    /** The second number of the "Uid:" line of /proc/self/status (real, effective, saved, file system), or -1. */
    static long effectiveUidFromProc() {
        byte[] status = new byte[4096];
        int length = 0;
        try {
            InputStream in = new FileInputStream("/proc/self/status");
            try {
                for (int n; length < status.length && (n = in.read(status, length, status.length - length)) > 0;) {
                    length += n;
                }
            } finally {
                in.close();
            }
        } catch (IOException e) {
            return -1;
        }
        return effectiveUid(status, length);
    }

    static long effectiveUid(byte[] status, int length) {
        for (int line = 0; line < length;) {
            if (startsWith(status, line, length, "Uid:")) {
                int at = line + 4;
                long[] numbers = new long[2];
                for (int field = 0; field < 2; field++) {
                    while (at < length && (status[at] == ' ' || status[at] == '\t')) {
                        at++;
                    }
                    int start = at;
                    long value = 0;
                    while (at < length && status[at] >= '0' && status[at] <= '9' && at - start < 10) {
                        value = value * 10 + (status[at++] - '0');
                    }
                    if (at == start) {
                        return -1;
                    }
                    numbers[field] = value;
                }
                return numbers[1] <= 0xffffffffL ? numbers[1] : -1;
            }
            while (line < length && status[line] != '\n') {
                line++;
            }
            line++;
        }
        return -1;
    }

    private static boolean startsWith(byte[] bytes, int at, int length, String prefix) {
        if (at + prefix.length() > length) {
            return false;
        }
        for (int i = 0; i < prefix.length(); i++) {
            if (bytes[at + i] != prefix.charAt(i)) {
                return false;
            }
        }
        return true;
    }

    private static Map<String, Object> read(Path path) throws IOException {
        try {
            return Files.readAttributes(path, ATTRIBUTES, LinkOption.NOFOLLOW_LINKS);
        } catch (IOException e) {
            // Tested, not caught by type: a caught type is loaded with the class.
            if (e instanceof NoSuchFileException) {
                return null;
            }
            throw e;
        }
    }

    private static int number(Map<String, Object> attributes, String name) {
        return ((Integer) attributes.get(name)).intValue();
    }

    @Override
    FolderRule walk() {
        return new PosixFolders(uid);
    }

    @Override
    String level(Path level, boolean written) throws IOException {
        return judge(level, FOLDER, "a folder");
    }

    @Override
    String file(Path file) throws IOException {
        key = null;
        return judge(file, REGULAR, "a regular file");
    }

    @Override
    Object fileKey() {
        return key;
    }

    private String judge(Path path, int type, String kind) throws IOException {
        Map<String, Object> attributes = read(path);
        if (attributes == null) {
            return MISSING;
        }
        int mode = number(attributes, "mode");
        long owner = number(attributes, "uid") & 0xffffffffL;
        Path above = sticky;
        sticky = null;
        if ((mode & TYPE) == LINK) {
            return path + " is a symbolic link";
        }
        if ((mode & TYPE) != type) {
            return path + " is not " + kind;
        }
        if (owner != uid && owner != 0) {
            return path + " belongs to uid " + owner + ", neither to uid " + uid + ", who runs this JVM, nor to root";
        }
        if (above != null && owner != uid) {
            return above + " is shared (others may add names to it) and " + path + " belongs to uid " + owner
                    + ", not to uid " + uid + ", who runs this JVM";
        }
        if ((mode & OTHERS_WRITE) != 0) {
            if ((mode & STICKY) == 0 || type != FOLDER) {
                return path + " may be written by others (mode " + Integer.toOctalString(mode & 07777) + ")";
            }
            sticky = path;
        }
        key = attributes.get("dev") + ":" + attributes.get("ino");
        return null;
    }

    /**
     * Read and write (and for a folder, search) for the owner alone. Made
     * when first needed, a warm start making nothing, and as a plain set:
     * PosixFilePermissions.fromString's EnumSet reads the enum's constants
     * by reflection, which costs a first start more than the folder.
     */
    private static Set<PosixFilePermission> ownerOnlyMode(boolean folder) {
        Set<PosixFilePermission> mode = new HashSet<PosixFilePermission>();
        mode.add(PosixFilePermission.OWNER_READ);
        mode.add(PosixFilePermission.OWNER_WRITE);
        if (folder) {
            mode.add(PosixFilePermission.OWNER_EXECUTE);
        }
        return mode;
    }

    @Override
    void makeFolder(Path folder) throws IOException {
        ownerOnly(Files.createDirectory(folder, PosixFilePermissions.asFileAttribute(ownerOnlyMode(true))));
    }

    @Override
    Path makeFreshFolder(Path parent, String prefix) throws IOException {
        return ownerOnly(Files.createTempDirectory(parent, prefix,
                PosixFilePermissions.asFileAttribute(ownerOnlyMode(true))));
    }

    /** A umask can take the owner's own bits from a new folder: they are given back. */
    private static Path ownerOnly(Path folder) throws IOException {
        Map<String, Object> attributes = read(folder);
        if (attributes != null && (number(attributes, "mode") & 0777) != 0700) {
            Files.setPosixFilePermissions(folder, ownerOnlyMode(true));
        }
        return folder;
    }

    @Override
    FileAttribute<?>[] newFile() {
        return new FileAttribute<?>[] {PosixFilePermissions.asFileAttribute(ownerOnlyMode(false))};
    }

    @Override
    boolean isOwnFolder(Path folder) throws IOException {
        Map<String, Object> attributes = read(folder);
        return attributes != null && (number(attributes, "mode") & TYPE) == FOLDER
                && (number(attributes, "uid") & 0xffffffffL) == uid;
    }

    /** None: nothing here can deny others write access; the trusted folders and the file key do that job. */
    @Override
    OpenOption[] held() {
        return null;
    }

    @Override
    String cannotHold() {
        return null;
    }

    @Override
    Object fileKey(Path file) throws IOException {
        Map<String, Object> attributes = read(file);
        return attributes == null ? null : attributes.get("dev") + ":" + attributes.get("ino");
    }
}
