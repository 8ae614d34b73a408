#!/usr/bin/python3
"""Checks the release that scripts/release.sh put in a folder.

Usage: /usr/bin/python3 tests/release/check_release.py [DIST]   (default: dist)
Each check prints its problems; the last line counts the checks passed and failed.
"""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "cmake"))
import method_table  # noqa: E402  (the one reader of the tables)

# Each DLL's place in the release and its PE machine.
DLLS = {dll.folder + "/zozudu.dll": dll.machine
        for dll in method_table.read_windows_dlls(os.path.join(ROOT, "scripts", "windows-dlls.tsv"))}
# The tables the jar carries for java -jar's report, as the sources have them.
TABLES = ("methods.tsv", "arguments.tsv")
# The ARM64 DLL carries no compiler runtime, only the few pieces it needs.
ARM64_SIZE_LIMIT = 32 * 1024
MANIFEST_ATTRIBUTES = {"Implementation-Title": "zozudu", "Automatic-Module-Name": "qav", "Main-Class": "qav.Main",
                       "Enable-Native-Access": "ALL-UNNAMED"}
# The classes of the jar, one per source file, and only Native is public.
CLASSES = sorted(n[:-len(".java")] for n in os.listdir(os.path.join(ROOT, "java", "qav")) if n.endswith(".java"))
JAVA_8_MAJOR = 52
POM = "{http://maven.apache.org/POM/4.0.0}"
# What a public Maven repository asks of a release's pom, beyond the coordinates.
POM_REQUIRED = ("name", "description", "url", "licenses/license/name", "licenses/license/url",
                "scm/url", "scm/connection", "scm/developerConnection", "developers/developer/name")
CHECKSUMS = {"md5": hashlib.md5, "sha1": hashlib.sha1, "sha256": hashlib.sha256,
             "sha512": hashlib.sha512}


def source_date_epoch():
    """The time every stamp of the release carries, by the release's own rule."""
    run = subprocess.run([os.path.join(ROOT, "scripts", "source-date-epoch.sh")],
                         stdout=subprocess.PIPE, check=True, text=True)
    return int(run.stdout)


def jar_names(version):
    return ["zozudu-%s%s.jar" % (version, suffix) for suffix in ("", "-sources", "-javadoc")]


def version_of_the_build():
    run = subprocess.run([os.path.join(ROOT, "scripts", "version.sh")],
                         stdout=subprocess.PIPE, check=True, text=True)
    return run.stdout.strip()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files_below(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(parent, name), folder).replace(os.sep, "/"))
    return found


def manifest(text):
    """The main section's attributes; a line starting with a space continues the last one."""
    attributes, last = {}, None
    for line in text.replace("\r\n", "\n").split("\n"):
        if line.startswith(" ") and last:
            attributes[last] += line[1:]
        elif ":" in line:
            last, value = line.split(":", 1)
            attributes[last] = value.strip()
        elif not line:
            break
    return attributes


def pe_stamps(data):
    """The COFF header's TimeDateStamp and the export and resource directories'
    (None for a directory the image lacks)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, coff_stamp = struct.unpack_from("<HI", data, pe + 6)
    optional = pe + 24
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    directories = optional + (96 if struct.unpack_from("<H", data, optional)[0] == 0x10B else 112)
    table = optional + optional_size

    def file_offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("RVA 0x%X is in no section" % rva)

    def directory_stamp(index):
        rva, size = struct.unpack_from("<II", data, directories + 8 * index)
        return struct.unpack_from("<I", data, file_offset(rva) + 4)[0] if size else None

    return coff_stamp, directory_stamp(0), directory_stamp(2)


def pe_header(data):
    """Machine, whether a COFF symbol table is left (an unstripped image), and
    the optional header's magic (0x10B PE32, 0x20B PE32+)."""
    if data[:2] != b"MZ":
        return None, None, None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None, None, None
    # A stripped image may keep the COFF string table, for long section names
    # such as the 32-bit .eh_frame's, but no symbols.
    machine, _, _, _, symbols = struct.unpack_from("<HHIII", data, pe + 4)
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    return machine, symbols != 0, magic


def check_files(dist, version, problems):
    expected = {"LICENSE", "SHA256SUMS", "pom.xml", "zozudu-%s-bundle.zip" % version, *DLLS,
                *jar_names(version)}
    found = files_below(dist)
    for name in sorted(expected - found):
        problems.append("missing: " + name)
    for name in sorted(found - expected):
        problems.append("not expected: " + name)


def check_sums(dist, problems):
    listed = {}
    for line in read(os.path.join(dist, "SHA256SUMS")).decode().splitlines():
        match = re.fullmatch(r"([0-9a-f]{64}) [ *](.+)", line)
        if not match:
            problems.append("SHA256SUMS line %r is not '<sha256>  <file>'" % line)
            continue
        listed[match.group(2)] = match.group(1)
    others = files_below(dist) - {"SHA256SUMS"}
    if set(listed) != others:
        problems.append("SHA256SUMS lists %s, the folder has %s" % (sorted(listed), sorted(others)))
    for name, digest in sorted(listed.items()):
        path = os.path.join(dist, name)
        if os.path.isfile(path) and hashlib.sha256(read(path)).hexdigest() != digest:
            problems.append("SHA256SUMS: %s does not match" % name)


def check_dlls(dist, problems):
    for name, machine in DLLS.items():
        data = read(os.path.join(dist, name))
        actual, unstripped, magic = pe_header(data)
        if actual != machine:
            shown = "0x%X" % actual if actual is not None else "none (not a PE image)"
            problems.append("%s: PE machine %s, not 0x%X" % (name, shown, machine))
        if unstripped:
            problems.append("%s still has a symbol table (not stripped)" % name)
        wanted = 0x10B if machine == 0x014C else 0x20B
        if actual is not None and magic != wanted:
            problems.append("%s: optional header magic 0x%X, not 0x%X" % (name, magic, wanted))
        if machine == 0xAA64 and len(data) > ARM64_SIZE_LIMIT:
            problems.append("%s: %d bytes, more than %d" % (name, len(data), ARM64_SIZE_LIMIT))


def check_jar(dist, version, license_text, problems):
    jar = zipfile.ZipFile(os.path.join(dist, "zozudu-%s.jar" % version))
    entries = {n for n in jar.namelist() if not n.endswith("/")}
    expected = {"META-INF/MANIFEST.MF", "META-INF/LICENSE", *("qav/" + t for t in TABLES), *DLLS,
                *("qav/%s.class" % c for c in CLASSES)}
    nested = {n for n in entries if re.fullmatch(r"qav/(%s)\$[A-Za-z0-9$]+\.class" % "|".join(CLASSES), n)}
    if entries - nested != expected:
        problems.append("jar entries %s, not %s" % (sorted(entries - nested), sorted(expected)))
    for table in TABLES:
        if "qav/" + table in entries and jar.read("qav/" + table) != read(os.path.join(ROOT, "bridge", table)):
            problems.append("the jar's qav/%s differs from bridge/%s" % (table, table))
    for name in sorted(n for n in entries if n.endswith(".class")):
        data = jar.read(name)
        major = struct.unpack_from(">H", data, 6)[0]
        if data[:4] != b"\xca\xfe\xba\xbe" or major != JAVA_8_MAJOR:
            problems.append("%s: class-file major version %d, not %d" % (name, major, JAVA_8_MAJOR))
    attributes = manifest(jar.read("META-INF/MANIFEST.MF").decode("utf-8"))
    for key, value in dict(MANIFEST_ATTRIBUTES, **{"Implementation-Version": version}).items():
        if attributes.get(key) != value:
            problems.append("manifest %s is %r, not %r" % (key, attributes.get(key), value))
    for name in DLLS:
        if name in entries and jar.read(name) != read(os.path.join(dist, name)):
            problems.append("the jar's %s differs from dist/%s" % (name, name))
    # The loader checks each DLL by the table compiled into its classes: size, CRC32, SHA-256.
    wanted = library_table(dist)
    if "qav/LibraryTable.class" in entries and wanted.encode("ascii") not in jar.read("qav/LibraryTable.class"):
        problems.append("the jar's qav/LibraryTable.class lacks the table %r" % wanted)
    if "META-INF/LICENSE" in entries and jar.read("META-INF/LICENSE") != license_text:
        problems.append("the jar's META-INF/LICENSE differs from LICENSE")


def library_table(dist):
    """The table of the DLLs, as the jar's classes and sources hold it: a line each of resource, size,
    CRC32 and SHA-256, in byte order of the resource."""
    return "".join("%s\t%d\t%08x\t%s\n" % (name, len(data), zlib.crc32(data), hashlib.sha256(data).hexdigest())
                   for name, data in sorted((n, read(os.path.join(dist, n))) for n in DLLS))


def check_side_jars(dist, version, license_text, problems):
    sources = zipfile.ZipFile(os.path.join(dist, "zozudu-%s-sources.jar" % version))
    javadoc = zipfile.ZipFile(os.path.join(dist, "zozudu-%s-javadoc.jar" % version))
    for jar, label in ((sources, "sources"), (javadoc, "javadoc")):
        if "META-INF/LICENSE" not in jar.namelist() or jar.read("META-INF/LICENSE") != license_text:
            problems.append("the %s jar lacks META-INF/LICENSE as in LICENSE" % label)
    for name in ("%s.java" % c for c in CLASSES):
        entry = "qav/" + name
        if entry not in sources.namelist():
            problems.append("the sources jar lacks " + entry)
        elif name == "LibraryTable.java":
            # Written for the release's DLLs, as the class jar's is.
            made = subprocess.run([os.path.join(ROOT, "scripts", "library-table.sh")]
                                  + ["%s=%s" % (d.split("/")[0], os.path.join(dist, d)) for d in DLLS],
                                  check=True, stdout=subprocess.PIPE).stdout
            if sources.read(entry) != made:
                problems.append("the sources jar's %s is not the table of the release's DLLs" % entry)
        elif sources.read(entry) != read(os.path.join(ROOT, "java", "qav", name)):
            problems.append("the sources jar's %s differs from java/qav/%s" % (entry, name))
    if "qav/Native.html" not in javadoc.namelist():
        problems.append("the Javadoc jar lacks qav/Native.html")
        return
    page = javadoc.read("qav/Native.html").decode("utf-8")
    for method in (m.name for m in method_table.read_methods(os.path.join(ROOT, "bridge", "methods.tsv"))):
        if ">%s<" % method not in page and ">%s(" % method not in page:
            problems.append("qav/Native.html does not document " + method)
    for hidden in (c for c in CLASSES if c != "Native"):
        if "qav/%s.html" % hidden in javadoc.namelist():
            problems.append("the Javadoc documents the package-private " + hidden)


def check_pom(dist, version, problems):
    text = read(os.path.join(dist, "pom.xml")).decode("utf-8")
    if re.search(r"@[A-Z_]+@", text):
        problems.append("the pom keeps template placeholders: %s" % re.findall(r"@[A-Z_]+@", text))
    pom = ET.fromstring(text)
    for field, value in (("groupId", "qav"), ("artifactId", "zozudu"), ("version", version),
                         ("packaging", "jar")):
        actual = pom.findtext(POM + field)
        if actual != value:
            problems.append("pom %s is %r, not %r" % (field, actual, value))
    for path in POM_REQUIRED:
        if not (pom.findtext("/".join(POM + step for step in path.split("/"))) or "").strip():
            problems.append("the pom lacks " + path)
    for path in ("url", "licenses/license/url", "scm/url"):
        value = pom.findtext("/".join(POM + step for step in path.split("/"))) or ""
        if not re.fullmatch(r"https?://[^\s/]+\S*", value.strip()):
            problems.append("pom %s is %r, not an http(s) address" % (path, value))
    licenses = [l.text for l in pom.iter(POM + "license") for l in l.iter(POM + "name")]
    if licenses != ["MIT License"]:
        problems.append("pom licenses %s, not the MIT License of LICENSE" % licenses)


def check_bundle(dist, version, problems):
    """The upload bundle: the Maven repository layout of the jars and the pom as
    released, each beside its checksum files, and nothing else (no signatures:
    those are the publisher's)."""
    folder = "qav/zozudu/%s/" % version
    artifacts = {folder + name: read(os.path.join(dist, name)) for name in jar_names(version)}
    artifacts[folder + "zozudu-%s.pom" % version] = read(os.path.join(dist, "pom.xml"))
    bundle = zipfile.ZipFile(os.path.join(dist, "zozudu-%s-bundle.zip" % version))
    entries = {n for n in bundle.namelist() if not n.endswith("/")}
    expected = set(artifacts) | {a + "." + sum for a in artifacts for sum in CHECKSUMS}
    for name in sorted(expected - entries):
        problems.append("the bundle lacks " + name)
    for name in sorted(entries - expected):
        problems.append("the bundle holds " + name + ", which is not expected")
    for name, data in sorted(artifacts.items()):
        if name not in entries:
            continue
        if bundle.read(name) != data:
            problems.append("the bundle's %s differs from the released file" % name)
        for sum, digest in CHECKSUMS.items():
            if name + "." + sum not in entries:
                continue
            listed = bundle.read(name + "." + sum).decode("ascii", "replace").strip()
            if listed != digest(data).hexdigest():
                problems.append("%s.%s holds %r, not the file's %s" % (name, sum, listed, sum))


def zip_problems(label, archive, stamp):
    """Where a zip of the release would differ between two builds: an entry's
    time other than the release's, entries out of their fixed order."""
    problems = []
    names = archive.namelist()
    files = [n for n in names if not n.endswith("/")]
    manifest_first = [n for n in files if n == "META-INF/MANIFEST.MF"]
    order = manifest_first + sorted((n for n in files if n not in manifest_first),
                                    key=lambda n: n.encode("utf-8"))
    if files != order:
        problems.append("%s: entries in the order %s, not %s" % (label, files, order))
    others = [info for info in archive.infolist() if info.date_time != stamp]
    if others:
        problems.append("%s: %d of %d entries stamped otherwise than the release's %s, %s first (%s)"
                        % (label, len(others), len(names), stamp, others[0].filename,
                           others[0].date_time))
    return problems


def check_stamps(dist, version, problems):
    """Every stamp is the release's time, and nothing names the JDK or the
    machine that built it: the bytes follow from the commit alone."""
    epoch = source_date_epoch()
    for name in DLLS:
        coff, export, resource = pe_stamps(read(os.path.join(dist, name)))
        if coff != epoch:
            problems.append("%s: COFF header stamped %s, not %d" % (name, coff, epoch))
        # lld, the ARM64 DLL's linker, writes 0 in the export directory.
        allowed = (0, epoch) if DLLS[name] == 0xAA64 else (epoch,)
        if export not in allowed:
            problems.append("%s: export directory stamped %s, not %s"
                            % (name, export, " or ".join(map(str, allowed))))
        if resource not in (0, epoch):
            problems.append("%s: resource directory stamped %s, not 0 or %d" % (name, resource, epoch))
    # A zip keeps the local time of day to two seconds; the release writes UTC.
    utc = time.gmtime(epoch)
    stamp = (utc.tm_year, utc.tm_mon, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec // 2 * 2)
    for name in jar_names(version) + ["zozudu-%s-bundle.zip" % version]:
        archive = zipfile.ZipFile(os.path.join(dist, name))
        problems.extend(zip_problems(name, archive, stamp))
        for entry in archive.namelist():
            data = archive.read(entry)
            if entry == "META-INF/MANIFEST.MF":
                named = sorted(n for n in manifest(data.decode("utf-8"))
                               if n in ("Created-By", "Built-By") or n.startswith("Build-Jdk"))
                if named:
                    problems.append("%s: the manifest names its builder: %s" % (name, named))
            for mark in (b"Generated by javadoc", b"dc.created"):
                if mark in data:
                    problems.append("%s: %s holds %r" % (name, entry, mark.decode()))


def check_maven_install(dist, version, problems):
    """install:install-file into an empty local repository; plugins come from
    Debian's /usr/share/maven-repo, so nothing is fetched from a network."""
    mvn = shutil.which("mvn")
    if not mvn or not os.path.isdir("/usr/share/maven-repo/org/apache/maven/plugins/maven-install-plugin"):
        problems.append("mvn or Debian's maven-install-plugin missing (scripts/install-deps.sh installs them)")
        return
    with tempfile.TemporaryDirectory() as work:
        settings = os.path.join(work, "settings.xml")
        with open(settings, "w") as f:
            f.write("<settings><mirrors><mirror><id>debian</id><mirrorOf>*</mirrorOf>"
                    "<url>file:///usr/share/maven-repo</url></mirror></mirrors></settings>\n")
        repo = os.path.join(work, "repo")
        jar = os.path.join(dist, "zozudu-%s.jar" % version)
        run = subprocess.run(
            [mvn, "-B", "-q", "-s", settings, "-Dmaven.repo.local=" + repo, "install:install-file",
             "-DpomFile=" + os.path.join(dist, "pom.xml"), "-Dfile=" + jar,
             "-Dsources=" + jar.replace(".jar", "-sources.jar"),
             "-Djavadoc=" + jar.replace(".jar", "-javadoc.jar")],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        if run.returncode != 0:
            problems.append("mvn install:install-file failed:\n" + run.stdout)
            return
        installed = os.path.join(repo, "qav", "zozudu", version)
        for suffix, source in (("", "zozudu-%s.jar"), ("-sources", "zozudu-%s-sources.jar"),
                               ("-javadoc", "zozudu-%s-javadoc.jar")):
            path = os.path.join(installed, "zozudu-%s%s.jar" % (version, suffix))
            if not os.path.isfile(path) or read(path) != read(os.path.join(dist, source % version)):
                problems.append("the local repository lacks %s as released" % path)
        if not os.path.isfile(os.path.join(installed, "zozudu-%s.pom" % version)):
            problems.append("the local repository lacks the pom")


def main():
    dist = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "dist"))
    version = version_of_the_build()
    license_text = read(os.path.join(ROOT, "LICENSE"))
    checks = [
        ("files", lambda p: check_files(dist, version, p)),
        ("SHA256SUMS", lambda p: check_sums(dist, p)),
        ("bare DLLs", lambda p: check_dlls(dist, p)),
        ("class jar", lambda p: check_jar(dist, version, license_text, p)),
        ("sources and Javadoc jars", lambda p: check_side_jars(dist, version, license_text, p)),
        ("pom", lambda p: check_pom(dist, version, p)),
        ("upload bundle", lambda p: check_bundle(dist, version, p)),
        ("stamps: the commit's time, no builder named", lambda p: check_stamps(dist, version, p)),
        ("mvn install:install-file", lambda p: check_maven_install(dist, version, p)),
    ]
    passed = failed = 0
    for name, check in checks:
        problems = []
        try:
            check(problems)
        except (OSError, KeyError, ValueError, struct.error, subprocess.CalledProcessError,
                zipfile.BadZipFile, ET.ParseError) as e:
            problems.append("%s: %s" % (type(e).__name__, e))
        print("%s %s (version %s)" % ("ok  " if not problems else "FAIL", name, version))
        for problem in problems:
            print("     " + problem)
        passed, failed = (passed + 1, failed) if not problems else (passed, failed + 1)
    print("release: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
