package qav;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** java -jar's report: what it calls, and with which arguments, from the jar's tables. */
class MainTest {
    @Test
    void theReportCallsExactlyTheMethodsTheTableSaysChangeNothing() throws Exception {
        List<Main.Row> rows = Main.readTable();
        List<String> changing = rows.stream().filter(r -> !r.onlyReads()).map(r -> r.method).sorted()
                .collect(Collectors.toList());
        assertEquals(changing, Main.NEVER_CALLED.stream().sorted().collect(Collectors.toList()));
        // The writers, the launchers and the current directory's mover, among others.
        for (String method : List.of("reboot", "shellExecute", "chdir", "createSC", "setReg", "delRegKey")) {
            assertTrue(Main.NEVER_CALLED.contains(method), method);
        }
        for (String method : List.of("getRegString", "getDriveType", "desWin", "getStartupDir")) {
            assertFalse(Main.NEVER_CALLED.contains(method), method);
        }
        for (Main.Row row : rows) {
            assertEquals(row.arguments, row.succeedsWith.size(), row.method + " has a value for each argument");
        }
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "{root}                | D:\\Windows | D:\\",
        "{windows}\\notepad.exe | D:\\Windows | D:\\Windows\\notepad.exe",
        "{temp}\\zozudu.lnk     | D:\\Windows | /tmp\\zozudu.lnk",
        "{windows}             | ''          | C:\\WINDOWS",
        "{root}                | ''          | C:\\",
        "HKEY_CURRENT_USER     | D:\\Windows | HKEY_CURRENT_USER",
    })
    void eachPlaceIsFilledInForThisMachine(String value, String windowsDirectory, String placed) {
        assertEquals(placed, Main.placed(value, windowsDirectory, "/tmp"));
    }
}
