package qav;

/**
 * The libraries the jar carries, a line each: resource, size, CRC32
 * (hexadecimal) and SHA-256, separated by tabs, in byte order of the
 * resource. Written by scripts/library-table.sh when the jar is made; as
 * checked in, it names none. A constant, which the compiler puts into the
 * classes that read it, so that a start reads the table at no cost of a
 * class or of the jar.
 */
final class LibraryTable {
    static final String LINES = "";

    private LibraryTable() {
    }
}
