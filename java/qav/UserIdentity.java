package qav;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;

/**
 * Who runs this JVM, read from the process itself, never from user.name
 * (any command line sets it; on Windows it is the USERNAME variable): on
 * POSIX the effective uid, which on Linux the kernel states in
 * /proc/self/status, elsewhere the JDK's UnixSystem; on Windows the SID of
 * the process token's user, from the JDK's NTSystem. Both JDK classes are
 * reached by reflection (the jar is built for Java 8's API) and may be
 * missing from a runtime made by jlink; then who runs it is unknown and no
 * cache folder is used.
 */
final class UserIdentity {
    /** The effective uid on POSIX, else -1. */
    final long uid;
    /** The token user's SID on Windows, else null. */
    final String sid;
    /** DOMAIN\name of the token's user on Windows, else null. */
    final String account;
    /** Why who runs the JVM is not known, or null when it is. */
    final String unknown;

    UserIdentity(long uid, String sid, String account, String unknown) {
        this.uid = uid;
        this.sid = sid;
        this.account = account;
        this.unknown = unknown;
    }

    static UserIdentity current(JvmFacts jvm) {
        if (jvm.isWindows()) {
            try {
                Object system = Class.forName("com.sun.security.auth.module.NTSystem").getConstructor().newInstance();
                String sid = (String) call(system, "getUserSID");
                String name = (String) call(system, "getName");
                String domain = (String) call(system, "getDomain");
                if (sid != null) {
                    return new UserIdentity(-1, sid, domain == null ? name : domain + "\\" + name, null);
                }
            } catch (Exception e) {
                return new UserIdentity(-1, null, null, "the user running this JVM cannot be told (" + e + ")");
            } catch (LinkageError e) {
                return new UserIdentity(-1, null, null, "the user running this JVM cannot be told (" + e + ")");
            }
            return new UserIdentity(-1, null, null, "the user running this JVM cannot be told (no token SID)");
        }
        long uid = effectiveUidFromProc();
        if (uid >= 0) {
            return new UserIdentity(uid, null, null, null);
        }
        try {
            Object system = Class.forName("com.sun.security.auth.module.UnixSystem").getConstructor().newInstance();
            return new UserIdentity(((Long) call(system, "getUid")).longValue(), null, null, null);
        } catch (Exception e) {
            return new UserIdentity(-1, null, null, "the user running this JVM cannot be told (" + e + ")");
        } catch (LinkageError e) {
            return new UserIdentity(-1, null, null, "the user running this JVM cannot be told (" + e + ")");
        }
    }

    private static Object call(Object target, String method) throws Exception {
        Method getter = target.getClass().getMethod(method);
        return getter.invoke(target);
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
}
