package qav;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * {@code java -jar zozudu-<version>.jar}: the version, the JVM, the library
 * file loaded and where from, and the answer of every method that only
 * reads, with the answers that equal the method's failure value marked.
 * Methods that change the machine, the registry or the process are never
 * called. The failure values come from the method table that the build puts
 * into the jar as {@code qav/methods.tsv}.
 */
final class Main {
    /** Methods that change something: never called here. */
    static final Set<String> NEVER_CALLED = new HashSet<String>(Arrays.asList("reboot", "shellExecute", "chdir",
            "createSC", "setReg", "setRegDWord", "delReg", "delRegKey"));

    static final String PROCESSOR_KEY = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

    private Main() {
    }

    /** One row of the method table. */
    static final class Row {
        final String method;
        final String result;
        final int arguments;
        final String failure;

        Row(String method, String result, int arguments, String failure) {
            this.method = method;
            this.result = result;
            this.arguments = arguments;
            this.failure = failure;
        }
    }

    public static void main(String[] args) throws IOException {
        PrintStream out = System.out;
        String version = Main.class.getPackage().getImplementationVersion();
        out.println(NativeLoader.NAME + " " + (version == null ? "(version unknown: not run from its jar)" : version));
        out.println("JVM      " + System.getProperty("java.vm.name") + " " + System.getProperty("java.runtime.version")
                + " (" + System.getProperty("java.vendor") + "), " + System.getProperty("os.arch") + ", on "
                + System.getProperty("os.name") + " " + System.getProperty("os.version"));
        try {
            Class.forName("qav.Native");
        } catch (ClassNotFoundException e) {
            throw new AssertionError(e);
        } catch (LinkageError e) {
            Throwable cause = e instanceof ExceptionInInitializerError ? e.getCause() : e;
            out.println("library  not loaded: " + (cause == null ? e : cause.getMessage()));
            System.exit(1);
        }
        out.println("library  " + NativeLoader.loadedFile());
        out.println("from     " + NativeLoader.loadedFrom());
        out.println();

        List<String[]> table = new ArrayList<String[]>();
        table.add(new String[] {"method", "answer", "", "arguments"});
        Map<String, String[]> arguments = arguments();
        for (Row row : readTable()) {
            if (NEVER_CALLED.contains(row.method)) {
                continue;
            }
            String[] given = arguments.containsKey(row.method) ? arguments.get(row.method) : new String[0];
            if (given.length != row.arguments) {
                table.add(new String[] {row.method, "(not called: no arguments chosen for it)", "", ""});
                continue;
            }
            Object answer = call(row, given);
            boolean failed = !row.failure.equals("-") && same(literal(row.failure, row.result), answer);
            table.add(new String[] {row.method, shown(answer), failed ? "<- failure value" : "", shown(given)});
        }
        print(out, table);
    }

    /** The arguments for the methods that take some: things every Windows machine has. */
    private static Map<String, String[]> arguments() {
        String root = driveRoot(Native.getWindowsDirectory());
        Map<String, String[]> arguments = new HashMap<String, String[]>();
        arguments.put("getDiskFreeSpace", new String[] {root});
        arguments.put("getDriveType", new String[] {root});
        arguments.put("isHD", new String[] {root});
        arguments.put("getRegString", new String[] {"HKEY_LOCAL_MACHINE", PROCESSOR_KEY, "Identifier"});
        arguments.put("getShortPathName", new String[] {System.getProperty("java.home")});
        return arguments;
    }

    /** The drive root of the Windows folder, else C:\. */
    static String driveRoot(String windowsDirectory) {
        if (windowsDirectory != null && windowsDirectory.length() >= 2 && windowsDirectory.charAt(1) == ':') {
            return windowsDirectory.substring(0, 2) + "\\";
        }
        return "C:\\";
    }

    private static Object call(Row row, String[] given) {
        if (row.method.equals("getLogicalDriveStrings")) {
            return onePass();
        }
        Class<?>[] types = new Class<?>[given.length];
        Arrays.fill(types, String.class);
        try {
            Method method = Native.class.getMethod(row.method, types);
            return method.invoke(null, (Object[]) given);
        } catch (NoSuchMethodException e) {
            return "(not in this Native: " + e.getMessage() + ")";
        } catch (IllegalAccessException e) {
            throw new AssertionError(e);
        } catch (InvocationTargetException e) {
            return "(threw " + e.getCause() + ")";
        }
    }

    /**
     * A whole pass of the drive enumeration, so that the row lists every
     * drive: the roots up to the empty string that ends it, or null if a
     * step fails.
     */
    private static Object onePass() {
        List<String> roots = new ArrayList<String>();
        for (int step = 0; step < 27; step++) {
            String root = Native.getLogicalDriveStrings();
            if (root == null) {
                return null;
            }
            if (root.isEmpty()) {
                break;
            }
            roots.add(root);
        }
        return roots;
    }

    /** A failure value's Java literal from the table as the value a call returns. */
    static Object literal(String literal, String result) {
        if (literal.equals("null")) {
            return null;
        }
        if (result.equals("String")) {
            return literal.substring(1, literal.length() - 1).replace("\\\"", "\"").replace("\\\\", "\\");
        }
        if (result.equals("int")) {
            return Integer.valueOf(literal);
        }
        if (result.equals("long")) {
            return Long.valueOf(literal.replaceAll("[lL]$", ""));
        }
        if (result.equals("float")) {
            return Float.valueOf(literal);
        }
        if (result.equals("boolean")) {
            return Boolean.valueOf(literal);
        }
        throw new IllegalArgumentException("no literal of type " + result + ": " + literal);
    }

    private static boolean same(Object a, Object b) {
        return a == null ? b == null : a.equals(b);
    }

    static String shown(Object value) {
        if (value instanceof String) {
            return "\"" + value + "\"";
        }
        if (value instanceof String[]) {
            StringBuilder joined = new StringBuilder();
            for (String part : (String[]) value) {
                joined.append(joined.length() == 0 ? "" : ", ").append(shown(part));
            }
            return joined.toString();
        }
        if (value instanceof List) {
            StringBuilder joined = new StringBuilder();
            for (Object part : (List<?>) value) {
                joined.append(shown(part)).append(", ");
            }
            return joined.append("\"\" (one pass)").toString();
        }
        return String.valueOf(value);
    }

    /** The rows of qav/methods.tsv, sorted by method. */
    static List<Row> readTable() throws IOException {
        InputStream in = Main.class.getResourceAsStream("methods.tsv");
        if (in == null) {
            throw new IOException("qav/methods.tsv is not in the jar");
        }
        List<Row> rows = new ArrayList<Row>();
        BufferedReader reader = new BufferedReader(new InputStreamReader(in, Charset.forName("UTF-8")));
        try {
            for (String line; (line = reader.readLine()) != null;) {
                if (line.isEmpty() || line.startsWith("#")) {
                    continue;
                }
                String[] fields = line.split("\t");
                int count = fields[2].equals("-") ? 0 : fields[2].split(",").length;
                rows.add(new Row(fields[0], fields[1], count, fields[3]));
            }
        } finally {
            reader.close();
        }
        java.util.Collections.sort(rows, new java.util.Comparator<Row>() {
            @Override
            public int compare(Row a, Row b) {
                return a.method.compareTo(b.method);
            }
        });
        return rows;
    }

    /** Prints the rows with each column as wide as its widest cell. */
    static void print(PrintStream out, List<String[]> table) {
        int[] widths = new int[table.get(0).length];
        for (String[] row : table) {
            for (int i = 0; i < row.length; i++) {
                widths[i] = Math.max(widths[i], row[i].length());
            }
        }
        for (String[] row : table) {
            StringBuilder line = new StringBuilder();
            for (int i = 0; i < row.length; i++) {
                line.append(row[i]);
                for (int pad = row[i].length(); pad < widths[i] + 2 && i < row.length - 1; pad++) {
                    line.append(' ');
                }
            }
            out.println(line.toString().replaceAll("\\s+$", ""));
        }
    }
}
