package qav;

import java.io.IOException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.AclEntry;
import java.nio.file.attribute.AclEntryFlag;
import java.nio.file.attribute.AclEntryPermission;
import java.nio.file.attribute.AclEntryType;
import java.nio.file.attribute.AclFileAttributeView;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.UserPrincipal;
import java.nio.file.attribute.UserPrincipalLookupService;
import java.util.ArrayList;
import java.util.Collections;
import java.util.EnumSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The Windows rule (WindowsRule) over the real file system: each level's
 * reparse-point bit ("dos:attributes", 0x400), owner and ACL, read without
 * following links; folders made with an ACL that names only the user and
 * the system; the copy held by a handle that denies others write and
 * delete access.
 *
 * <p>The JDK's principals compare by SID (equals) but do not tell it; the
 * name they give is the SID itself only for a SID that names no account.
 * So each trusted SID is turned into the JDK's principal once, by looking
 * up the SID string (or, where that lookup fails, the account's name), and
 * kept only when its hash is the SID string's, the JDK's own hash of it; an
 * owner or entry is that SID exactly when it equals that principal. Any
 * other principal is named by its account name and is never trusted.
 */
final class WindowsFolders extends FolderRule {
    static final String EXTENDED_OPEN_OPTION = "com.sun.nio.file.ExtendedOpenOption";
    private static final int REPARSE_POINT = 0x400;
    private static final int DIRECTORY = 0x10;

    private final WindowsRule rule;
    private final Map<String, UserPrincipal> trusted;
    private final String userSid;
    private final OpenOption[] held;
    private final Source source;
    /** In a walk: the facts of the level above. */
    private WindowsRule.Facts above;

    /** Where the facts come from: the file system, or a test's table. */
    interface Source {
        /** The facts of the file or folder, read without following links; null when there is none. */
        WindowsRule.Facts read(Path path) throws IOException;
    }

    WindowsFolders(String userSid, Map<String, UserPrincipal> trusted) {
        this(userSid, trusted, null);
    }

    WindowsFolders(String userSid, Map<String, UserPrincipal> trusted, Source source) {
        this.rule = new WindowsRule(userSid);
        this.userSid = userSid;
        this.trusted = trusted;
        this.held = heldOpenOptions(EXTENDED_OPEN_OPTION);
        this.source = source;
    }

    /**
     * The rule for the user running this JVM: the SID of the process
     * token's user, from the JDK's NTSystem (reached by reflection: the jar
     * is built for Java 8's API, and a runtime made by jlink may lack it),
     * never user.name, which is the USERNAME variable. Refused when who
     * that is cannot be told.
     */
    static FolderRule forThisProcess() throws Refused {
        String sid;
        String account;
        try {
            Object system = Class.forName("com.sun.security.auth.module.NTSystem").getConstructor().newInstance();
            sid = (String) call(system, "getUserSID");
            String name = (String) call(system, "getName");
            String domain = (String) call(system, "getDomain");
            account = domain == null ? name : domain + "\\" + name;
        } catch (Exception e) {
            throw unknownUser(e);
        } catch (LinkageError e) {
            throw unknownUser(e);
        }
        if (sid == null) {
            throw new Refused("the user running this JVM cannot be told (no token SID)");
        }
        return new WindowsFolders(sid, principals(sid, account));
    }

    private static Object call(Object target, String method) throws Exception {
        return target.getClass().getMethod(method).invoke(target);
    }

    /** The JDK's principals for the user's SID and the system's, by SID string, else by account name. */
    static Map<String, UserPrincipal> principals(String userSid, String userAccount) {
        Map<String, UserPrincipal> found = new LinkedHashMap<String, UserPrincipal>();
        UserPrincipalLookupService lookup = FileSystems.getDefault().getUserPrincipalLookupService();
        String[][] wanted = {{userSid, userAccount}, {WindowsRule.SYSTEM, "NT AUTHORITY\\SYSTEM"},
            {WindowsRule.ADMINISTRATORS, "BUILTIN\\Administrators"},
            {WindowsRule.TRUSTED_INSTALLER, "NT SERVICE\\TrustedInstaller"}};
        for (String[] sid : wanted) {
            for (String name : sid) {
                try {
                    UserPrincipal principal = name == null ? null : lookup.lookupPrincipalByName(name);
                    if (principal != null && principal.hashCode() == sid[0].hashCode()) {
                        found.put(sid[0], principal);
                        break;
                    }
                } catch (IOException e) {
                    // Not known by that name: the next, or the SID is not trusted here.
                } catch (RuntimeException e) {
                    // Likewise.
                }
            }
        }
        return found;
    }

    /** The SID the JDK's principal stands for, when it is a trusted one or names no account; else its name. */
    String sidOf(UserPrincipal principal) {
        String name = principal.getName();
        if (name.startsWith("S-1-") && name.indexOf('\\') < 0) {
            return name;
        }
        for (Map.Entry<String, UserPrincipal> sid : trusted.entrySet()) {
            if (sid.getValue().equals(principal)) {
                return sid.getKey();
            }
        }
        return name;
    }

    WindowsRule.Facts read(Path path) throws IOException {
        if (source != null) {
            return source.read(path);
        }
        int attributes;
        try {
            attributes = ((Integer) Files.getAttribute(path, "dos:attributes", LinkOption.NOFOLLOW_LINKS)).intValue();
        } catch (NoSuchFileException e) {
            return null;
        }
        AclFileAttributeView view = Files.getFileAttributeView(path, AclFileAttributeView.class,
                LinkOption.NOFOLLOW_LINKS);
        List<WindowsRule.Ace> acl = new ArrayList<WindowsRule.Ace>();
        for (AclEntry entry : view.getAcl()) {
            int mask = 0;
            for (AclEntryPermission permission : entry.permissions()) {
                mask |= bit(permission);
            }
            acl.add(new WindowsRule.Ace(entry.type() == AclEntryType.ALLOW, sidOf(entry.principal()), mask,
                    entry.flags().contains(AclEntryFlag.INHERIT_ONLY)));
        }
        return new WindowsRule.Facts((attributes & REPARSE_POINT) != 0, (attributes & DIRECTORY) != 0,
                sidOf(view.getOwner()), acl);
    }

    static int bit(AclEntryPermission permission) {
        switch (permission) {
            case READ_DATA: return WindowsRule.READ_DATA;
            case WRITE_DATA: return WindowsRule.WRITE_DATA;
            case APPEND_DATA: return WindowsRule.APPEND_DATA;
            case READ_NAMED_ATTRS: return 0x8;
            case WRITE_NAMED_ATTRS: return 0x10;
            case EXECUTE: return WindowsRule.EXECUTE;
            case DELETE_CHILD: return WindowsRule.DELETE_CHILD;
            case READ_ATTRIBUTES: return 0x80;
            case WRITE_ATTRIBUTES: return 0x100;
            case DELETE: return WindowsRule.DELETE;
            case READ_ACL: return 0x20000;
            case WRITE_ACL: return WindowsRule.WRITE_DAC;
            case WRITE_OWNER: return WindowsRule.WRITE_OWNER;
            case SYNCHRONIZE: return 0x100000;
            default: return 0;
        }
    }

    @Override
    FolderRule walk() {
        return new WindowsFolders(userSid, trusted, source);
    }

    @Override
    String level(Path level, boolean written) throws IOException {
        return judge(level, written, true);
    }

    @Override
    String file(Path file) throws IOException {
        return judge(file, true, false);
    }

    @Override
    Object fileKey() {
        return null;
    }

    private String judge(Path path, boolean written, boolean folder) throws IOException {
        WindowsRule.Facts facts = read(path);
        if (facts == null) {
            return MISSING;
        }
        String refusal = rule.refusal(path.toString(), facts, above, written, folder);
        if (folder) {
            above = facts;
        }
        return refusal;
    }

    /** Full control for the user and the system, inherited by what the folder holds; nobody else. */
    private List<AclEntry> ownerOnly() throws IOException {
        UserPrincipal user = trusted.get(userSid);
        if (user == null) {
            throw new IOException("the account of " + userSid + " cannot be looked up, so no folder can be made for it");
        }
        List<AclEntry> acl = new ArrayList<AclEntry>();
        for (String sid : new String[] {userSid, WindowsRule.SYSTEM, WindowsRule.ADMINISTRATORS}) {
            UserPrincipal principal = trusted.get(sid);
            if (principal != null) {
                acl.add(AclEntry.newBuilder().setType(AclEntryType.ALLOW).setPrincipal(principal)
                        .setPermissions(EnumSet.allOf(AclEntryPermission.class))
                        .setFlags(AclEntryFlag.FILE_INHERIT, AclEntryFlag.DIRECTORY_INHERIT).build());
            }
        }
        return acl;
    }

    private static FileAttribute<List<AclEntry>> attribute(final List<AclEntry> acl) {
        return new FileAttribute<List<AclEntry>>() {
            @Override
            public String name() {
                return "acl:acl";
            }

            @Override
            public List<AclEntry> value() {
                return Collections.unmodifiableList(acl);
            }
        };
    }

    /**
     * Windows may merge the parent's inheritable entries into the ACL given
     * at creation (C:\Windows\Temp lets Users add files to what it holds):
     * the ACL is set again, whole, once the folder exists.
     */
    private Path ownerOnly(Path folder, List<AclEntry> acl) throws IOException {
        Files.getFileAttributeView(folder, AclFileAttributeView.class, LinkOption.NOFOLLOW_LINKS).setAcl(acl);
        return folder;
    }

    @Override
    void makeFolder(Path folder) throws IOException {
        List<AclEntry> acl = ownerOnly();
        ownerOnly(Files.createDirectory(folder, attribute(acl)), acl);
    }

    @Override
    Path makeFreshFolder(Path parent, String prefix) throws IOException {
        List<AclEntry> acl = ownerOnly();
        return ownerOnly(Files.createTempDirectory(parent, prefix, attribute(acl)), acl);
    }

    @Override
    FileAttribute<?>[] newFile() {
        return new FileAttribute<?>[0];  // the trusted folder's own ACL is inherited
    }

    @Override
    boolean isOwnFolder(Path folder) throws IOException {
        WindowsRule.Facts facts = read(folder);
        return facts != null && facts.folder && !facts.reparsePoint && rule.isTrusted(facts.owner);
    }

    @Override
    OpenOption[] held() {
        return held;
    }

    @Override
    String cannotHold() {
        return held != null ? null : "this JVM cannot hold a file against change (no " + EXTENDED_OPEN_OPTION + ")";
    }

    @Override
    Object fileKey(Path file) {
        return null;  // the held handle denies others write and delete access instead
    }

    /**
     * How to open the copy while it is checked and loaded: denying other
     * handles write and delete access (the JDK's NOSHARE_WRITE and
     * NOSHARE_DELETE, looked up by name because the jar is built for
     * Java 8 without them in its API), so that nobody can replace it
     * between the check and the load; null when this JVM lacks them.
     */
    static OpenOption[] heldOpenOptions(String optionClass) {
        try {
            Class<?> options = Class.forName(optionClass);
            return new OpenOption[] {StandardOpenOption.READ, LinkOption.NOFOLLOW_LINKS,
                option(options, "NOSHARE_WRITE"), option(options, "NOSHARE_DELETE")};
        } catch (ClassNotFoundException e) {
            return null;
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    private static OpenOption option(Class<?> options, String name) {
        for (Object constant : options.getEnumConstants()) {
            if (((Enum<?>) constant).name().equals(name)) {
                return (OpenOption) constant;
            }
        }
        throw new IllegalArgumentException(options.getName() + " has no " + name);
    }
}
