package qav;

import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The rule on Windows, over facts read elsewhere (so that tests can pass
 * them in): a level is trusted when it is a real folder (no junction,
 * symbolic link or other reparse point), owned by the user or by the
 * system (SYSTEM, Administrators, TrustedInstaller), and no entry of its
 * ACL that applies to the folder itself (inherit-only entries apply only to
 * what it will hold) lets anyone else delete it, change its permissions or
 * take it, nor its parent's delete what it holds. On the levels the loader
 * makes or writes into, nobody else may add files or folders either.
 * Deny entries are not counted in the folder's favour: the rule reads only
 * what is allowed, so a deny that would cancel an allow can only make it
 * refuse more.
 */
final class WindowsRule {
    static final String SYSTEM = "S-1-5-18";
    static final String ADMINISTRATORS = "S-1-5-32-544";
    static final String TRUSTED_INSTALLER = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

    // The access mask's bits, as Windows numbers them.
    static final int READ_DATA = 0x1;
    static final int WRITE_DATA = 0x2;  // add a file, in a folder
    static final int APPEND_DATA = 0x4;  // add a subfolder, in a folder
    static final int EXECUTE = 0x20;
    static final int DELETE_CHILD = 0x40;
    static final int DELETE = 0x10000;
    static final int WRITE_DAC = 0x40000;
    static final int WRITE_OWNER = 0x80000;

    private static final int TAKE = DELETE | WRITE_DAC | WRITE_OWNER;
    private static final int ADD = WRITE_DATA | APPEND_DATA;

    /** One access control entry. */
    static final class Ace {
        final boolean allow;
        final String sid;
        final int mask;
        final boolean inheritOnly;

        Ace(boolean allow, String sid, int mask, boolean inheritOnly) {
            this.allow = allow;
            this.sid = sid;
            this.mask = mask;
            this.inheritOnly = inheritOnly;
        }
    }

    /** What is known of one file or folder, read without following a reparse point. */
    static final class Facts {
        final boolean reparsePoint;
        final boolean folder;
        final String owner;
        final List<Ace> acl;

        Facts(boolean reparsePoint, boolean folder, String owner, List<Ace> acl) {
            this.reparsePoint = reparsePoint;
            this.folder = folder;
            this.owner = owner;
            this.acl = acl;
        }
    }

    private final String user;
    private final Set<String> trusted;

    WindowsRule(String userSid) {
        this.user = userSid;
        this.trusted = new HashSet<String>(Arrays.asList(userSid, SYSTEM, ADMINISTRATORS, TRUSTED_INSTALLER));
    }

    boolean isTrusted(String sid) {
        return trusted.contains(sid);
    }

    /**
     * Why the level (or, with folder false, the copy) may not be used, or
     * null. parent is the level above, null for a drive's root.
     */
    String refusal(String name, Facts facts, Facts parent, boolean written, boolean folder) {
        if (facts.reparsePoint) {
            return name + " is a junction, symbolic link or other reparse point";
        }
        if (facts.folder != folder) {
            return name + (folder ? " is not a folder" : " is not a file");
        }
        if (!isTrusted(facts.owner)) {
            return name + " is owned by " + facts.owner + ", neither by " + user
                    + ", who runs this JVM, nor by the system";
        }
        int forbidden = written ? TAKE | ADD : TAKE;
        for (Ace ace : facts.acl) {
            if (applies(ace) && (ace.mask & forbidden) != 0) {
                return name + " lets " + ace.sid + (((ace.mask & TAKE) != 0)
                        ? " delete it, change its permissions or take it" : " add files or folders to it")
                        + " (access mask 0x" + Integer.toHexString(ace.mask) + ")";
            }
        }
        if (parent != null) {
            for (Ace ace : parent.acl) {
                if (applies(ace) && (ace.mask & DELETE_CHILD) != 0) {
                    return "the folder holding " + name + " lets " + ace.sid + " delete what it holds"
                            + " (access mask 0x" + Integer.toHexString(ace.mask) + ")";
                }
            }
        }
        return null;
    }

    /** An entry that gives someone else rights on this very object. */
    private boolean applies(Ace ace) {
        return ace.allow && !ace.inheritOnly && !isTrusted(ace.sid);
    }
}
