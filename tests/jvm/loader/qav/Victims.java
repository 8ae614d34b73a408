package qav;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;
import static qav.AttackStage.*;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;

/**
 * The JVMs of a case: victims, each the loader driver with --identify run
 * as a user with the options and environment the case gives, and the
 * attacker's program run as the attacker.
 */
final class Victims {
    /** What one victim JVM printed. */
    static final class Run {
        final String what;
        final int exit;
        final List<String> lines;
        final String stderr;

        Run(String what, int exit, List<String> lines, String stderr) {
            this.what = what;
            this.exit = exit;
            this.lines = lines;
            this.stderr = stderr;
        }

        List<String> with(String prefix) {
            return lines.stream().filter(l -> l.startsWith(prefix)).map(l -> l.substring(prefix.length()))
                    .collect(Collectors.toList());
        }

        /** The files mapped: their paths as the kernel names them. */
        List<Path> mappedPaths() {
            return with("mapped ").stream().map(l -> l.split(" ", 3)[2].replaceFirst(" \\(deleted\\)$", ""))
                    .map(Path::of).collect(Collectors.toList());
        }

        /** The files the loader's debug output says it loaded. */
        List<Path> reported() {
            return stderr.lines().filter(l -> l.startsWith("zozudu: loaded "))
                    .map(l -> l.substring("zozudu: loaded ".length())).map(l -> l.substring(0, l.indexOf(": ")))
                    .map(Path::of)
                    .collect(Collectors.toList());
        }

        /** Whether every call was answered by the jar's bytes and no file of the attacker's is mapped. */
        boolean boundOurs(int calls) {
            List<String> computers = with("computer ");
            return exit == 0 && computers.size() == calls && computers.stream().allMatch(OURS::equals)
                    && with("mapped ").stream().noneMatch(m -> EVIL_FILES.contains(m.split(" ", 3)[0] + " "
                            + m.split(" ", 3)[1]));
        }

        @Override
        public String toString() {
            return what + "\n  " + String.join("\n  ", lines) + "\n  exit " + exit
                    + (stderr.isBlank() ? "" : "\n  stderr: " + stderr.trim());
        }
    }

    /** One victim JVM: the driver with --identify, as a user, with options and environment. */
    static final class Start {
        User user = victim;
        final List<String> options = new ArrayList<>();
        final Map<String, String> environment = new LinkedHashMap<>();
        List<String> launch;
        List<String> args = new ArrayList<>();
        String classPath;
        boolean umask000;

        Start as(User who) {
            user = who;
            return this;
        }

        Start with(String... more) {
            options.addAll(List.of(more));
            return this;
        }

        Start env(String name, String value) {
            environment.put(name, value);
            return this;
        }

        Start args(String... more) {
            args.addAll(List.of(more));
            return this;
        }

        Start classPath(String path) {
            classPath = path;
            return this;
        }

        Start umask000() {
            umask000 = true;
            return this;
        }

        /** Something else than the driver after the JVM's options. */
        Start command(List<String> words) {
            launch = words;
            return this;
        }

        List<String> commandLine() {
            List<String> command = new ArrayList<>();
            if (user != ROOT) {
                command.addAll(List.of(RUNUSER.toString(), "-u", user.name, "--"));
            }
            if (umask000) {
                command.addAll(List.of("/bin/sh", "-c", "umask 000 && exec \"$@\"", "sh"));
            }
            // Quick to start: these JVMs make a few calls and end.
            command.addAll(List.of(javaCommand.toString(), "-Xshare:auto", "-XX:TieredStopAtLevel=1",
                    "-XX:+UseSerialGC", "-Djava.library.path=" + noLibrary));
            command.addAll(options);
            if (launch != null) {
                command.addAll(launch);
            } else {
                command.addAll(List.of("-cp", classPath != null ? classPath : jar + ":" + driver, "qav.LoaderDriver",
                        "--identify"));
                command.addAll(args);
            }
            return command;
        }

        Launched launch() throws IOException {
            ProcessBuilder builder = new ProcessBuilder(commandLine()).directory(stage.toFile());
            // Only what the test sets: no XDG_CACHE_HOME or locale of the caller's.
            builder.environment().clear();
            builder.environment().put("PATH", "/usr/bin:/bin");
            builder.environment().putAll(environment);
            Path errors = Files.createTempFile(WORK, "stderr", ".txt");
            builder.redirectError(errors.toFile());
            return new Launched(this, builder.start(), errors);
        }

        Run run() throws IOException, InterruptedException {
            return launch().finish();
        }

        @Override
        public String toString() {
            return user.name + (environment.isEmpty() ? "" : " " + environment) + (umask000 ? " umask 000" : "")
                    + " " + options + " " + args;
        }
    }

    static final class Launched {
        final Start start;
        final Process process;
        final BufferedReader out;
        final Path errors;
        final List<String> lines = new ArrayList<>();

        Launched(Start start, Process process, Path errors) {
            this.start = start;
            this.process = process;
            this.errors = errors;
            this.out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            synchronized (RUNNING) {
                RUNNING.add(process);
            }
        }

        /** Reads lines until one starts with the prefix (or the output ends). */
        void readUntil(String prefix) throws IOException {
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
                if (line.startsWith(prefix)) {
                    return;
                }
            }
        }

        Run finish() throws IOException, InterruptedException {
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
            }
            if (!process.waitFor(120, TimeUnit.SECONDS)) {
                end(process);
                fail("the JVM did not end: " + start);
            }
            synchronized (RUNNING) {
                RUNNING.remove(process);
            }
            String stderr = Files.readString(errors);
            Files.delete(errors);
            return new Run(start.toString(), process.exitValue(), lines, stderr);
        }
    }

    /** Runs the starts two at a time (the machine's two cores), in their order. */
    static List<Run> runAll(List<Start> starts) throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(2);
        try {
            List<Future<Run>> futures = new ArrayList<>();
            for (Start start : starts) {
                futures.add(pool.submit(start::run));
            }
            List<Run> runs = new ArrayList<>();
            for (Future<Run> future : futures) {
                runs.add(future.get(300, TimeUnit.SECONDS));
            }
            return runs;
        } finally {
            pool.shutdownNow();
        }
    }

    /** The attacker's helper program, started as the attacker, once it has said it is ready. */
    static final class Attacker implements AutoCloseable {
        final Process process;
        final BufferedReader out;

        Attacker(String... args) throws IOException {
            List<String> command = new ArrayList<>(List.of(RUNUSER.toString(), "-u", attacker.name, "--",
                    stage.resolve("bin").resolve("exchange").toString()));
            command.addAll(List.of(args));
            // runuser's own words on SIGTERM go to the error stream, apart.
            Path errors = Files.createTempFile(WORK, "attacker", ".txt");
            process = new ProcessBuilder(command).redirectError(errors.toFile()).start();
            synchronized (RUNNING) {
                RUNNING.add(process);
            }
            out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            String ready = out.readLine();
            assertEquals("ready", ready, "the attacker's program starts: " + command + "\n" + Files.readString(errors));
        }

        /** Stops it (SIGTERM, passed on by runuser) and returns what it printed since it was ready. */
        List<String> stop() throws IOException, InterruptedException {
            // Through the handle: Process.destroy would close the output unread.
            process.toHandle().destroy();
            List<String> lines = new ArrayList<>();
            for (String line; (line = out.readLine()) != null;) {
                lines.add(line);
            }
            process.waitFor(10, TimeUnit.SECONDS);
            return lines;
        }

        @Override
        public void close() throws IOException {
            try {
                end(process);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IOException("stopped while ending the attacker's program", e);
            }
            synchronized (RUNNING) {
                RUNNING.remove(process);
            }
        }
    }

    private Victims() {
    }
}
