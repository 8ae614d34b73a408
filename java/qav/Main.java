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
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * {@code java -jar zozudu-<version>.jar}: the version, the JVM, the library
 * file loaded and where from, and the answer of every method that only
 * reads, with the answers that equal the method's failure value marked.
 * What to call, with which arguments, and each failure value come from the
 * method table that the build puts into the jar as {@code qav/methods.tsv},
 * and the arguments each method succeeds with, {@code qav/arguments.tsv}: a
 * method whose row says it changes anything (the registry, files, the current
 * directory, the machine) is never called.
 */
final class Main {
    /** The change column of a method that only reads. */
    static final String CHANGES_NOTHING = "nothing";

    /** The methods that change something, from the table: never called here. */
    static final Set<String> NEVER_CALLED = neverCalled();

    private Main() {
    }

    /** One row of the method table, with the arguments it succeeds with. */
    static final class Row {
        final String method;
        final String result;
        final int arguments;
        final String failure;
        /** What it changes: "nothing", "registry", "files", "current-directory" or "machine". */
        final String changes;
        /** A value for each argument, in order, as qav/arguments.tsv writes it ({windows} and so on). */
        final List<String> succeedsWith;

        Row(String method, String result, int arguments, String failure, String changes,
                List<String> succeedsWith) {
            this.method = method;
            this.result = result;
            this.arguments = arguments;
            this.failure = failure;
            this.changes = changes;
            this.succeedsWith = succeedsWith;
        }

        /** It changes nothing, so the report calls it. */
        boolean onlyReads() {
            return changes.equals(CHANGES_NOTHING);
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
        String windows = Native.getWindowsDirectory();
        for (Row row : readTable()) {
            if (!row.onlyReads()) {
                continue;
            }
            String[] given = new String[row.succeedsWith.size()];
            for (int i = 0; i < given.length; i++) {
                given[i] = placed(row.succeedsWith.get(i), windows, System.getProperty("java.io.tmpdir"));
            }
            if (given.length != row.arguments) {
                table.add(new String[] {row.method, "(not called: qav/arguments.tsv lacks its arguments)", "", ""});
                continue;
            }
            Object answer = call(row, given);
            boolean failed = !row.failure.equals("-") && same(literal(row.failure, row.result), answer);
            table.add(new String[] {row.method, shown(answer), failed ? "<- failure value" : "", shown(given)});
        }
        print(out, table);
    }

    /**
     * An argument of qav/arguments.tsv with its places filled in: {windows}
     * the Windows folder (else C:\WINDOWS), {root} its drive root, {temp}
     * the given folder.
     */
    static String placed(String value, String windowsDirectory, String temp) {
        String windows = windowsDirectory == null || windowsDirectory.isEmpty() ? "C:\\WINDOWS" : windowsDirectory;
        return value.replace("{windows}", windows).replace("{root}", driveRoot(windowsDirectory))
                .replace("{temp}", temp);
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

    /**
     * The rows of qav/methods.tsv, sorted by method, each with its arguments
     * from qav/arguments.tsv. The Java side's one reader of the tables; the
     * build checks them (cmake/method_table.py), so a row here is trusted.
     */
    static List<Row> readTable() throws IOException {
        Map<String, List<String>> succeeding = new HashMap<String, List<String>>();
        for (String[] fields : rowsOf("arguments.tsv")) {
            if (!succeeding.containsKey(fields[0])) {
                succeeding.put(fields[0], new ArrayList<String>());
            }
            succeeding.get(fields[0]).add(fields[2]);
        }
        List<Row> rows = new ArrayList<Row>();
        for (String[] fields : rowsOf("methods.tsv")) {
            int count = fields[2].equals("-") ? 0 : fields[2].split(",").length;
            List<String> values = succeeding.containsKey(fields[0]) ? succeeding.get(fields[0])
                    : new ArrayList<String>();
            rows.add(new Row(fields[0], fields[1], count, fields[3], fields[4], values));
        }
        java.util.Collections.sort(rows, new java.util.Comparator<Row>() {
            @Override
            public int compare(Row a, Row b) {
                return a.method.compareTo(b.method);
            }
        });
        return rows;
    }

    /** The tab-separated fields of each row of a table in the jar's qav/ folder, comments left out. */
    private static List<String[]> rowsOf(String name) throws IOException {
        InputStream in = Main.class.getResourceAsStream(name);
        if (in == null) {
            throw new IOException("qav/" + name + " is not in the jar");
        }
        List<String[]> rows = new ArrayList<String[]>();
        BufferedReader reader = new BufferedReader(new InputStreamReader(in, Charset.forName("UTF-8")));
        try {
            for (String line; (line = reader.readLine()) != null;) {
                if (!line.isEmpty() && !line.startsWith("#")) {
                    rows.add(line.split("\t", -1));
                }
            }
        } finally {
            reader.close();
        }
        return rows;
    }

    private static Set<String> neverCalled() {
        Set<String> methods = new HashSet<String>();
        try {
            for (Row row : readTable()) {
                if (!row.onlyReads()) {
                    methods.add(row.method);
                }
            }
        } catch (IOException e) {
            throw new IllegalStateException("the method table cannot be read", e);
        }
        return Collections.unmodifiableSet(methods);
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
