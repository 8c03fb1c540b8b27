<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Sendrik</source>
        <translation>Sendrik</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Copyright © 2020 The Quorvel developers</source>
        <translation>Copyright © 2020 Die Quorvel-Entwickler</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://quorvel.example.org&quot;&gt;&lt;span style=&quot; text-decoration: underline; color:#0000ff;&quot;&gt;https://quorvel.example.org&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://quorvel.example.org&quot;&gt;&lt;span style=&quot; text-decoration: underline; color:#0000ff;&quot;&gt;https://quorvel.example.org&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Version 0.0, build 0</source>
        <translation>Version 0.0, Build 0</translation>
    </message>
    <message>
        <source>Running on Qt version 0.0, built against version 0.0.</source>
        <translation>Läuft mit Qt-Version 0.0, erstellt mit Version 0.0.</translation>
    </message>
    <message>
        <source>Setting loaded from file.</source>
        <translation>Einstellungen aus Datei geladen.</translation>
    </message>
    <message>
        <source>Logging into directory.</source>
        <translation>Protokollierung in Verzeichnis.</translation>
    </message>
</context>
<context>
    <name>Pelvar_TestGui</name>
    <message>
        <source>No HUDAQ device found.</source>
        <translation>Kein HUDAQ-Gerät gefunden.</translation>
    </message>
    <message>
        <source>slotStop clicked.</source>
        <translation>slotStop angeklickt.</translation>
    </message>
    <message>
        <source>slotDetach clicked.</source>
        <translation>slotDetach angeklickt.</translation>
    </message>
    <message>
        <source>Open configuration file</source>
        <translation>Konfigurationsdatei öffnen</translation>
    </message>
    <message>
        <source>Configuration File (*.conf)</source>
        <translation>Konfigurationsdatei (*.conf)</translation>
    </message>
    <message>
        <source>Cannot open configuration file: &apos;%0&apos;</source>
        <translation>Konfigurationsdatei kann nicht geöffnet werden: &apos;%0&apos;</translation>
    </message>
    <message>
        <source>-------Self-check started.-------</source>
        <translation>-------Selbsttest gestartet.-------</translation>
    </message>
    <message>
        <source>-------End of self-check summary-------.</source>
        <translation>-------Ende der Selbsttest-Zusammenfassung-------.</translation>
    </message>
    <message>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message>
        <source>The pdf file with User Manual cannot be found!</source>
        <translation>Die PDF-Datei mit dem Benutzerhandbuch wurde nicht gefunden!</translation>
    </message>
    <message>
        <source>Cannot connect to logger slot.</source>
        <translation>Verbindung zum Protokoll-Slot nicht möglich.</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Previous connection job was not finished.
Would you like to abort it now?</source>
        <translation>Der vorherige Verbindungsauftrag ist nicht abgeschlossen.
Möchten Sie ihn jetzt abbrechen?</translation>
    </message>
</context>
<context>
    <name>QuorvelWindow</name>
    <message>
        <source>Sendrik</source>
        <translation>Sendrik</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Scenario File</source>
        <translation>Szenariodatei öffnen</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Save </source>
        <translation>Speichern </translation>
    </message>
    <message>
        <source>Save Scenario File</source>
        <translation>Szenariodatei speichern</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Exit app</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Delete Scenario File</source>
        <translation>Szenariodatei löschen</translation>
    </message>
    <message>
        <source>Self check</source>
        <translation>Selbsttest</translation>
    </message>
    <message>
        <source>Add new</source>
        <translation>Neu hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>New </source>
        <translation>Neu </translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Instrument Controller</source>
        <translation>Gerätesteuerung</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>User manual</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Start Video</source>
        <translation>Video starten</translation>
    </message>
    <message>
        <source>Stop Video</source>
        <translation>Video anhalten</translation>
    </message>
    <message>
        <source>Store bitmaps</source>
        <translation>Bitmaps speichern</translation>
    </message>
    <message>
        <source>Dual pixel</source>
        <translation>Doppelpixel</translation>
    </message>
</context>
<context>
    <name>PictureMenus</name>
    <message>
        <source>Fit: %1 %</source>
        <translation>Eingepasst: %1 %</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>PNG pictures (*.png);;BMP pictures (*.bmp)</source>
        <translation>PNG-Bilder (*.png);;BMP-Bilder (*.bmp)</translation>
    </message>
    <message>
        <source>The picture cannot be written to %1: %2.</source>
        <translation>Das Bild kann nicht nach %1 geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Picture held</source>
        <translation>Bild angehalten</translation>
    </message>
</context>
<context>
    <name>PixelReadout</name>
    <message>
        <source>x %1, y %2: R %3 G %4 B %5, %6</source>
        <translation>x %1, y %2: R %3 G %4 B %5, %6</translation>
    </message>
    <message>
        <source>; frame %1, channel %2</source>
        <translation>; Bild %1, Kanal %2</translation>
    </message>
</context>
<context>
    <name>SavePicture</name>
    <message>
        <source>only names ending in .png or .bmp can be written</source>
        <translation>nur Namen auf .png oder .bmp können geschrieben werden</translation>
    </message>
</context>
<context>
    <name>StatisticsWindow</name>
    <message>
        <source>Frame statistics</source>
        <translation>Bildstatistik</translation>
    </message>
    <message>
        <source>Counter</source>
        <translation>Zähler</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save CSV…</source>
        <translation>CSV speichern…</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>CSV speichern</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Cannot save the frame statistics to %1: %2</source>
        <translation>Die Bildstatistik kann nicht in %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>StatisticsCharts</name>
    <message>
        <source>Frames per second, last %1 s</source>
        <translation>Bilder pro Sekunde, letzte %1 s</translation>
    </message>
    <message>
        <source>Run time [s]</source>
        <translation>Laufzeit [s]</translation>
    </message>
    <message>
        <source>Frames per second</source>
        <translation>Bilder pro Sekunde</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>Interrupt intervals per second: min to max, median, p99 dashed</source>
        <translation>Interrupt-Abstände je Sekunde: Minimum bis Maximum, Median, p99 gestrichelt</translation>
    </message>
    <message>
        <source>Interval [ms]</source>
        <translation>Abstand [ms]</translation>
    </message>
    <message>
        <source>Transfer times</source>
        <translation>Übertragungszeiten</translation>
    </message>
    <message>
        <source>Transfer time [ms]</source>
        <translation>Übertragungszeit [ms]</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Bilder</translation>
    </message>
</context>
<context>
    <name>StatisticsTable</name>
    <message>
        <source>Channel 1: late card intervals</source>
        <translation>Kanal 1: verspätete Kartenintervalle</translation>
    </message>
    <message>
        <source>Frames delayed by the host</source>
        <translation>Vom Rechner verzögerte Bilder</translation>
    </message>
    <message>
        <source>Payload bits checked</source>
        <translation>Geprüfte Nutzdatenbits</translation>
    </message>
    <message>
        <source>Payload bit errors</source>
        <translation>Bitfehler der Nutzdaten</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>bestanden</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>nicht bestanden</translation>
    </message>
    <message>
        <source>not judged</source>
        <translation>nicht bewertet</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Lieferung</translation>
    </message>
    <message>
        <source>Delivery to files</source>
        <translation>Lieferung in Dateien</translation>
    </message>
    <message>
        <source>Timing, channel %1</source>
        <translation>Zeitverhalten, Kanal %1</translation>
    </message>
    <message>
        <source>Host latency</source>
        <translation>Rechnerlatenz</translation>
    </message>
    <message>
        <source>%1 failed frames</source>
        <translation>%1 fehlerhafte Bilder</translation>
    </message>
    <message>
        <source>%1 frames never fetched</source>
        <translation>%1 nie geholte Bilder</translation>
    </message>
    <message>
        <source>%1 interrupts lost by identifiers</source>
        <translation>%1 nach Kennungen verlorene Interrupts</translation>
    </message>
    <message>
        <source>no frame fetched</source>
        <translation>kein Bild geholt</translation>
    </message>
    <message>
        <source>%1 frames not stored</source>
        <translation>%1 nicht gespeicherte Bilder</translation>
    </message>
    <message>
        <source>%1 late card intervals</source>
        <translation>%1 verspätete Kartenintervalle</translation>
    </message>
    <message>
        <source>%1 interrupts lost (not stamped: by identifiers)</source>
        <translation>%1 verlorene Interrupts (ohne Stempel: nach Kennungen)</translation>
    </message>
    <message>
        <source>no card time</source>
        <translation>keine Kartenzeit</translation>
    </message>
    <message>
        <source>max %1 ms</source>
        <translation>max. %1 ms</translation>
    </message>
    <message>
        <source>Failed: %1, %2</source>
        <translation>Fehlgeschlagen: %1, %2</translation>
    </message>
    <message>
        <source>Card period</source>
        <translation>Kartenperiode</translation>
    </message>
    <message>
        <source>Card interval median</source>
        <translation>Kartenintervall Median</translation>
    </message>
    <message>
        <source>Card interval p99</source>
        <translation>Kartenintervall p99</translation>
    </message>
    <message>
        <source>Card interval max</source>
        <translation>Kartenintervall Maximum</translation>
    </message>
    <message>
        <source>Host latency median</source>
        <translation>Rechnerlatenz Median</translation>
    </message>
    <message>
        <source>Host latency p99</source>
        <translation>Rechnerlatenz p99</translation>
    </message>
    <message>
        <source>Host latency max</source>
        <translation>Rechnerlatenz Maximum</translation>
    </message>
    <message>
        <source>Channel %1: interrupts</source>
        <translation>Kanal %1: Interrupts</translation>
    </message>
    <message>
        <source>Channel %1: frames per second</source>
        <translation>Kanal %1: Bilder pro Sekunde</translation>
    </message>
    <message>
        <source>Channel %1: interval min</source>
        <translation>Kanal %1: Abstand Minimum</translation>
    </message>
    <message>
        <source>Channel %1: interval median</source>
        <translation>Kanal %1: Abstand Median</translation>
    </message>
    <message>
        <source>Channel %1: interval p99</source>
        <translation>Kanal %1: Abstand p99</translation>
    </message>
    <message>
        <source>Channel %1: interval max</source>
        <translation>Kanal %1: Abstand Maximum</translation>
    </message>
    <message>
        <source>Channel %1: late intervals</source>
        <translation>Kanal %1: verspätete Abstände</translation>
    </message>
    <message>
        <source>Channel %1: interrupts lost by timing</source>
        <translation>Kanal %1: verlorene Interrupts nach Zeit</translation>
    </message>
    <message>
        <source>Channel %1: interrupts lost by identifiers</source>
        <translation>Kanal %1: verlorene Interrupts nach Kennungen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Channel %1: interrupts lost</source>
        <translation>Kanal %1: verlorene Interrupts</translation>
    </message>
    <message>
        <source>Frames fetched</source>
        <translation>Geholte Bilder</translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>Geprüft</translation>
    </message>
    <message>
        <source>Not stamped</source>
        <translation>Ohne Stempel</translation>
    </message>
    <message>
        <source>Torn</source>
        <translation>Zerrissen</translation>
    </message>
    <message>
        <source>Wrong channel</source>
        <translation>Falscher Kanal</translation>
    </message>
    <message>
        <source>Stamp identifier mismatches</source>
        <translation>Abweichende Stempelkennungen</translation>
    </message>
    <message>
        <source>Identifier gaps (frames not fetched)</source>
        <translation>Kennungslücken (nicht geholte Bilder)</translation>
    </message>
    <message>
        <source>Repeats (no new frame ready)</source>
        <translation>Wiederholungen (kein neues Bild bereit)</translation>
    </message>
    <message>
        <source>Wrong frames</source>
        <translation>Falsche Bilder</translation>
    </message>
    <message>
        <source>Stuck identifiers</source>
        <translation>Hängende Kennungen</translation>
    </message>
    <message>
        <source>Size changes</source>
        <translation>Größenänderungen</translation>
    </message>
    <message>
        <source>Transfer failures: no DMA information</source>
        <translation>Übertragungsfehler: keine DMA-Information</translation>
    </message>
    <message>
        <source>Transfer failures: time-out</source>
        <translation>Übertragungsfehler: Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Transfer failures: refused size</source>
        <translation>Übertragungsfehler: abgelehnte Größe</translation>
    </message>
    <message>
        <source>Transfer failures: no resources</source>
        <translation>Übertragungsfehler: keine Ressourcen</translation>
    </message>
    <message>
        <source>Stored files</source>
        <translation>Gespeicherte Dateien</translation>
    </message>
    <message>
        <source>Store failures</source>
        <translation>Speicherfehler</translation>
    </message>
    <message>
        <source>Transfer time min</source>
        <translation>Übertragungszeit Minimum</translation>
    </message>
    <message>
        <source>Transfer time median</source>
        <translation>Übertragungszeit Median</translation>
    </message>
    <message>
        <source>Transfer time p99</source>
        <translation>Übertragungszeit p99</translation>
    </message>
    <message>
        <source>Transfer time max</source>
        <translation>Übertragungszeit Maximum</translation>
    </message>
    <message>
        <source>All frames verified</source>
        <translation>Alle Bilder geprüft</translation>
    </message>
    <message>
        <source>Failed: %1 at %2 s</source>
        <translation>Fehlgeschlagen: %1 bei %2 s</translation>
    </message>
    <message>
        <source>No frame fetched</source>
        <translation>Kein Bild geholt</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Run time</source>
        <translation>Laufzeit</translation>
    </message>
</context>
<context>
    <name>FailureKind</name>
    <message>
        <source>late card interval on channel 1</source>
        <translation>verspätetes Kartenintervall auf Kanal 1</translation>
    </message>
    <message>
        <source>interrupts lost by identifiers</source>
        <translation>nach Kennungen verlorene Interrupts</translation>
    </message>
    <message>
        <source>wrong frame</source>
        <translation>falsches Bild</translation>
    </message>
    <message>
        <source>stuck identifier</source>
        <translation>hängende Kennung</translation>
    </message>
    <message>
        <source>frame size change</source>
        <translation>Änderung der Bildgröße</translation>
    </message>
    <message>
        <source>missing DMA information</source>
        <translation>fehlende DMA-Information</translation>
    </message>
    <message>
        <source>transfer time-out</source>
        <translation>Zeitüberschreitung der Übertragung</translation>
    </message>
    <message>
        <source>refused frame size</source>
        <translation>abgelehnte Bildgröße</translation>
    </message>
    <message>
        <source>missing device resources</source>
        <translation>fehlende Geräteressourcen</translation>
    </message>
    <message>
        <source>torn frame</source>
        <translation>zerrissenes Bild</translation>
    </message>
    <message>
        <source>frame of the wrong channel</source>
        <translation>Bild des falschen Kanals</translation>
    </message>
    <message>
        <source>stamp identifier mismatch</source>
        <translation>abweichende Stempelkennung</translation>
    </message>
    <message>
        <source>frame not stored</source>
        <translation>Bild nicht gespeichert</translation>
    </message>
</context>
<context>
    <name>DeliveryReadout</name>
    <message>
        <source>Card %1 fps, fetched %2/s, shown %3/s, %4 × %5</source>
        <translation>Karte %1 B/s, geholt %2/s, gezeigt %3/s, %4 × %5</translation>
    </message>
</context>
<context>
    <name>DeliveryRows</name>
    <message>
        <source>Frames produced by the card (channel 1)</source>
        <translation>Von der Karte erzeugte Bilder (Kanal 1)</translation>
    </message>
    <message>
        <source>Frames fetched by the window</source>
        <translation>Vom Fenster geholte Bilder</translation>
    </message>
    <message>
        <source>Frames shown by the window</source>
        <translation>Vom Fenster gezeigte Bilder</translation>
    </message>
</context>
<context>
    <name>FiguresWindow</name>
    <message>
        <source>Picture figures</source>
        <translation>Bildkennzahlen</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Along the line (pixels)</source>
        <translation>Entlang der Linie (Pixel)</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Histogram of the picture on display</source>
        <translation>Histogramm des angezeigten Bildes</translation>
    </message>
    <message>
        <source>Region (Shift and drag on the picture)</source>
        <translation>Bereich (Umschalt und Ziehen im Bild)</translation>
    </message>
    <message>
        <source>Line profile (Ctrl and drag on the picture)</source>
        <translation>Linienprofil (Strg und Ziehen im Bild)</translation>
    </message>
    <message>
        <source>No region marked</source>
        <translation>Kein Bereich markiert</translation>
    </message>
</context>
<context>
    <name>FiguresText</name>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fourth byte</source>
        <translation>Viertes Byte</translation>
    </message>
    <message>
        <source>x %1, y %2, %3 × %4</source>
        <translation>x %1, y %2, %3 × %4</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max.</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Standardabweichung</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>from x %1, y %2 to x %3, y %4</source>
        <translation>von x %1, y %2 bis x %3, y %4</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Stufe</translation>
    </message>
</context>
<context>
    <name>RecordingMenu</name>
    <message>
        <source>Open recording…</source>
        <translation>Aufzeichnung öffnen…</translation>
    </message>
    <message>
        <source>Open recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>The recording cannot be opened: %1.</source>
        <translation>Die Aufzeichnung kann nicht geöffnet werden: %1.</translation>
    </message>
</context>
<context>
    <name>RecordingViewer</name>
    <message>
        <source>&quot;%1&quot; holds no frames</source>
        <translation>&quot;%1&quot; enthält keine Bilder</translation>
    </message>
    <message>
        <source>Frame %1 of %2: poll %3, identifier %4, %5 x %6, host %7 ms</source>
        <translation>Bild %1 von %2: Abfrage %3, Kennung %4, %5 x %6, Host %7 ms</translation>
    </message>
    <message>
        <source>, card %1 ms</source>
        <translation>, Karte %1 ms</translation>
    </message>
    <message>
        <source>, transfer %1 ms</source>
        <translation>, Übertragung %1 ms</translation>
    </message>
    <message>
        <source>, %1</source>
        <translation>, %1</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>Nächstes Bild</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>Vorheriges Bild</translation>
    </message>
</context>
</TS>
