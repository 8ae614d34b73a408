package app;

/** Loads the library through qav.Native, as a module-path program does, and prints one answer. */
public final class UsesQav {
    private UsesQav() {
    }

    public static void main(String[] args) {
        System.out.println("computer name " + qav.Native.getComputerName());
    }
}
