import java.io.FileInputStream;
import java.io.IOException;

/**
 * One start for bench/loader-start.sh: the nanoseconds from Class.forName
 * of qav.Native (which loads and binds its library) to its return, or with
 * a file's path given, those of System.load of that file alone, on the
 * clock and (where Linux tells it, in /proc/thread-self/schedstat) as the
 * main thread's time on a processor, which other programs' load on the
 * machine does not stretch.
 */
public final class LoaderStart {
    public static void main(String[] args) throws Exception {
        long cpu = onProcessor();
        long start = System.nanoTime();
        if (args.length == 1) {
            System.load(args[0]);  // the library alone, without qav.Native and its loader
        } else {
            Class.forName("qav.Native");
        }
        long took = System.nanoTime() - start;
        cpu = onProcessor() - cpu;
        System.out.println(took + " " + cpu);
    }

    private static long onProcessor() throws IOException {
        // Linux brings the figure up to date when the thread passes through
        // the scheduler, else only at the next tick.
        Thread.yield();
        byte[] line = new byte[128];
        int length;
        try (FileInputStream in = new FileInputStream("/proc/thread-self/schedstat")) {
            length = Math.max(0, in.read(line));
        } catch (IOException e) {
            return 0;
        }
        long value = 0;
        for (int i = 0; i < length && line[i] >= '0' && line[i] <= '9'; i++) {
            value = value * 10 + (line[i] - '0');
        }
        return value;
    }
}
