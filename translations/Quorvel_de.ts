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
</TS>
