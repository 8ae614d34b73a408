package qav;

import java.nio.charset.Charset;
import java.util.Locale;

/**
 * The facts about the running JVM that choose and check what it loads:
 * system, processor, data model, Java version and the encoding its file
 * names pass through. Tests pass in those of JVMs that cannot run here.
 */
final class JvmFacts {
    /** The library's name, as System.mapLibraryName takes it. */
    static final String LIBRARY = "zozudu";

    final String osName;
    final String osArch;
    final String dataModel;
    final String javaVersion;
    final String jnuEncoding;

    JvmFacts(String osName, String osArch, String dataModel, String javaVersion, String jnuEncoding) {
        this.osName = osName;
        this.osArch = osArch;
        this.dataModel = dataModel;
        this.javaVersion = javaVersion;
        this.jnuEncoding = jnuEncoding;
    }

    static JvmFacts current() {
        return new JvmFacts(System.getProperty("os.name", ""), System.getProperty("os.arch", ""),
                System.getProperty("sun.arch.data.model", ""), System.getProperty("java.version", ""),
                System.getProperty("sun.jnu.encoding"));
    }

    boolean isWindows() {
        return osName.startsWith("Windows");
    }

    /** The Java feature release: 8 for "1.8.0_392", 17 for "17.0.15" or "17". */
    int feature() {
        String version = javaVersion.startsWith("1.") ? javaVersion.substring(2) : javaVersion;
        int end = 0;
        while (end < version.length() && end < 9 && Character.isDigit(version.charAt(end))) {
            end++;
        }
        return end == 0 ? 0 : Integer.parseInt(version.substring(0, end));
    }

    /**
     * Why this JVM cannot load a library from this path, or null when it can:
     * before Java 17, System.load on Windows passes the path through the
     * ANSI code page (sun.jnu.encoding), losing what that cannot spell.
     */
    String unspellable(String path) {
        if (!isWindows() || feature() >= 17 || jnuEncoding == null) {
            return null;
        }
        Charset charset;
        try {
            charset = Charset.forName(jnuEncoding);
        } catch (IllegalArgumentException e) {
            return null;  // cannot tell; the load itself will say
        }
        if (charset.newEncoder().canEncode(path)) {
            return null;
        }
        return "Java " + javaVersion + " on Windows cannot load a path that its sun.jnu.encoding "
                + jnuEncoding + " cannot spell";
    }

    /** The jar entry holding the library for this JVM (the resource folders JNA uses). */
    String resourcePath() {
        String arch = osArch.toLowerCase(Locale.ROOT);
        boolean x86 = arch.equals("x86") || (arch.length() == 4 && arch.charAt(0) == 'i'
                && arch.charAt(1) >= '3' && arch.charAt(1) <= '6' && arch.endsWith("86"));
        boolean amd64 = arch.equals("amd64") || arch.equals("x86_64");
        if (x86 || (amd64 && dataModel.equals("32"))) {
            arch = "x86";
        } else if (amd64) {
            arch = "x86-64";
        } else if (arch.equals("arm64")) {
            arch = "aarch64";
        }
        if (isWindows()) {
            return "win32-" + arch + "/" + LIBRARY + ".dll";
        }
        return lettersAndDigits(osName.toLowerCase(Locale.ROOT)) + "-" + arch + "/"
                + System.mapLibraryName(LIBRARY);
    }

    private static String lettersAndDigits(String text) {
        StringBuilder kept = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                kept.append(c);
            }
        }
        return kept.toString();
    }
}
