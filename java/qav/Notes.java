package qav;

import java.io.PrintStream;
import java.util.ArrayList;
import java.util.List;

/**
 * What the search for the library met: the places tried and why they did
 * not serve, for the one failure message, and (with -Dzozudu.debug=true)
 * each step on the standard error stream, as "zozudu: <place>: <outcome>".
 */
final class Notes {
    private final PrintStream debug;
    final List<String> tried = new ArrayList<String>();
    UnsatisfiedLinkError firstLoadError;

    Notes(PrintStream debug) {
        this.debug = debug;
    }

    void tried(String place, String why) {
        tried.add(place + ": " + why);
        note(place, why);
    }

    void note(String what, String detail) {
        if (debug != null) {
            debug.println(JvmFacts.LIBRARY + ": " + what + ": " + detail);
        }
    }

    void loadFailed(UnsatisfiedLinkError e) {
        if (firstLoadError == null) {
            firstLoadError = e;
        }
    }
}
