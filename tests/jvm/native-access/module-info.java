// A program on the module path that uses the jar as the named module qav.
module app {
    requires qav;
}
