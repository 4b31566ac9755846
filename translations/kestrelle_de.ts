<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Display</name>
    <message>
        <source>no X display to draw on: DISPLAY is not set. Start it from your desktop&apos;s menu or from a terminal inside your desktop session.</source>
        <translation>keine X-Anzeige zum Zeichnen: DISPLAY ist nicht gesetzt. Starten Sie es aus dem Menü Ihres Desktops oder aus einem Terminal in Ihrer Desktop-Sitzung.</translation>
    </message>
    <message>
        <source>the X display %1 cannot be opened (no server there, or it does not let this user in). Start it from your desktop&apos;s menu or from a terminal inside your desktop session.</source>
        <translation>die X-Anzeige %1 lässt sich nicht öffnen (kein Server dort, oder er lässt diesen Benutzer nicht herein). Starten Sie es aus dem Menü Ihres Desktops oder aus einem Terminal in Ihrer Desktop-Sitzung.</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>       kestrelle --edit       edit mode on in the running one, or off when it is on (where Alt
                              is not heard, as on a Wayland session: bind it to a shortcut);
                              it ends by itself 30 seconds after the last change
       kestrelle --help       this text
       kestrelle --version    the version

on each Dock:
</source>
        <translation>        kestrelle --edit       Bearbeiten im laufenden ein- oder, wenn es an ist, ausschalten (wo
                               Alt nicht gehört wird, etwa unter Wayland: auf ein Tastenkürzel
                               legen); es endet von selbst 30 Sekunden nach der letzten Änderung
        kestrelle --help       dieser Text
        kestrelle --version    die Version

auf jedem Dock:
</translation>
    </message>
    <message>
        <source>
files:
  $XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist   Kestrelle&apos;s settings
                              (lineAfter, lineStyles, lineColor, lineThickness, lineHeight)
</source>
        <translation>
Dateien:
  $XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist   Kestrelles Einstellungen
                              (lineAfter, lineStyles, lineColor, lineThickness, lineHeight)
</translation>
    </message>
    <message>
        <source>no such Dock: %1</source>
        <translation>kein solches Dock: %1</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>the simulated Dock (kestrelle-dock), when its process runs</source>
        <translation>das simulierte Dock (kestrelle-dock), wenn sein Prozess läuft</translation>
    </message>
    <message>
        <source>  $XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist   the Dock&apos;s list, rewritten
                              for spacers and sorting
  $XDG_DATA_HOME/Kestrelle/persistent-apps-before-spacers.plist   a one-time backup
</source>
        <translation>  $XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist   die Liste des Docks, neu
                              geschrieben für Abstände und das Sortieren
  $XDG_DATA_HOME/Kestrelle/persistent-apps-before-spacers.plist   eine einmalige Sicherung
</translation>
    </message>
    <message>
        <source>    hold Alt (Option) over the Dock to add, move or remove lines, and right-click a line
    to style it; the item is in the menu bar (the tray, or the top right of the screen).
    It needs accessibility access: kestrelle-dock --privacy grant org.kestrelle.Kestrelle
</source>
        <translation>    Alt (Wahl) über dem Dock halten, um Linien hinzuzufügen, zu verschieben oder zu entfernen,
    und eine Linie mit der rechten Maustaste gestalten; das Symbol ist in der Menüleiste (dem
    Infobereich oder oben rechts am Bildschirm). Es braucht Zugriff auf die Bedienungshilfen:
    kestrelle-dock --privacy grant org.kestrelle.Kestrelle
</translation>
    </message>
    <message>
        <source>Plank, when it is on the session bus</source>
        <translation>Plank, wenn es auf dem Sitzungsbus ist</translation>
    </message>
    <message>
        <source>  $XDG_DATA_HOME/Kestrelle/plank-launchers-before-sort.plist   a one-time backup of
                              Plank&apos;s dock-items and launcher files, before its first sort
  dconf /net/launchpad/plank/docks/dock1/dock-items   Plank&apos;s order, rewritten when sorting
</source>
        <translation>  $XDG_DATA_HOME/Kestrelle/plank-launchers-before-sort.plist   eine einmalige Sicherung von
                              Planks dock-items und Starterdateien vor dem ersten Sortieren
  dconf /net/launchpad/plank/docks/dock1/dock-items   Planks Reihenfolge, beim Sortieren neu
                              geschrieben
</translation>
    </message>
    <message>
        <source>    hold Alt over the dock to add, move or remove lines, and right-click a line to style it;
    the item is in the tray (or at the top right of the screen); no access to give.
</source>
        <translation>    Alt über dem Dock halten, um Linien hinzuzufügen, zu verschieben oder zu entfernen, und
    eine Linie mit der rechten Maustaste gestalten; das Symbol ist im Infobereich (oder oben
    rechts am Bildschirm); kein Zugriff zu erteilen.
</translation>
    </message>
    <message>
        <source>  $XDG_DATA_HOME/Kestrelle/favorite-apps-before-sort.plist   a one-time backup of GNOME&apos;s
                              favourites, before their first sort
  dconf /org/gnome/shell/favorite-apps   the dock&apos;s order, rewritten when sorting
  dconf /org/gnome/desktop/interface/toolkit-accessibility   turned on at your word
</source>
        <translation>  $XDG_DATA_HOME/Kestrelle/favorite-apps-before-sort.plist   eine einmalige Sicherung der
                              GNOME-Favoriten vor dem ersten Sortieren
  dconf /org/gnome/shell/favorite-apps   die Reihenfolge des Docks, beim Sortieren neu geschrieben
  dconf /org/gnome/desktop/interface/toolkit-accessibility   auf Ihr Wort eingeschaltet
</translation>
    </message>
    <message>
        <source>    hold Alt over the dock to add, move or remove lines, and hold Alt and right-click a line
    to style it (the shell keeps a plain right-click); the item is in the top bar. It reads
    the dock over GNOME&apos;s accessibility bus, which Kestrelle turns on at your word.
</source>
        <translation>    Alt über dem Dock halten, um Linien hinzuzufügen, zu verschieben oder zu entfernen, und
    eine Linie mit Alt und der rechten Maustaste gestalten (einen einfachen Rechtsklick behält
    die Shell); das Symbol ist in der oberen Leiste. Es liest das Dock über GNOMEs
    Barrierefreiheitsbus, den Kestrelle auf Ihr Wort einschaltet.
</translation>
    </message>
    <message>
        <source>  $XDG_CONFIG_HOME/autostart/org.kestrelle.Kestrelle.desktop   open at login

environment: XDG_CONFIG_HOME (~/.config), XDG_DATA_HOME (~/.local/share), XDG_RUNTIME_DIR
(else a private /tmp/kestrelle-&lt;uid&gt;), KESTRELLE_SIM_ROOT (the simulated Mac&apos;s app
bundles), KESTRELLE_FORCE_EDIT=1 (edit mode without Alt), DISPLAY.
</source>
        <translation>  $XDG_CONFIG_HOME/autostart/org.kestrelle.Kestrelle.desktop   beim Anmelden öffnen

Umgebung: XDG_CONFIG_HOME (~/.config), XDG_DATA_HOME (~/.local/share), XDG_RUNTIME_DIR
(sonst ein privates /tmp/kestrelle-&lt;uid&gt;), KESTRELLE_SIM_ROOT (die App-Pakete des
simulierten Mac), KESTRELLE_FORCE_EDIT=1 (Bearbeiten ohne Alt), DISPLAY.
</translation>
    </message>
    <message>
        <source>kestrelle: draws thin coloured separator lines in the gaps between the icons of the Dock.
Its item (in the tray, the top bar or the menu bar) opens the settings panel; hold Alt over
the Dock to add, move or remove lines; each Dock&apos;s own ways are below.

usage: kestrelle              run (a second launch opens the running one&apos;s panel)
       kestrelle --dock NAME  run on this Dock: auto (the default: the first of these that runs,
                              chosen again as docks start and quit) or one of these,
                              kept by Open at Login:
</source>
        <translation>kestrelle: zeichnet dünne farbige Trennlinien in die Lücken zwischen den Symbolen des Docks.
Sein Symbol (im Infobereich, in der oberen Leiste oder in der Menüleiste) öffnet die
Einstellungen; Alt über dem Dock gedrückt halten, um Linien hinzuzufügen, zu verschieben oder
zu entfernen; wie es auf jedem Dock geht, steht unten.

Aufruf: kestrelle              starten (ein zweiter Start öffnet die Einstellungen des laufenden)
        kestrelle --dock NAME  auf diesem Dock starten: auto (Standard: das erste laufende von
                               diesen, neu gewählt, wenn Docks starten und enden) oder eines
                               von diesen, von „Beim Login öffnen“ beibehalten:
</translation>
    </message>
    <message>
        <source>GNOME Shell&apos;s Dash-to-Dock or Ubuntu&apos;s dock, read over the accessibility bus</source>
        <translation>Dash-to-Dock der GNOME Shell oder das Ubuntu-Dock, über den Barrierefreiheitsbus gelesen</translation>
    </message>
</context>
<context>
    <name>HostWords</name>
    <message>
        <source>Hold ⌥ Option and click a dot between two Dock icons.</source>
        <translation>Halten Sie ⌥ Wahl gedrückt und klicken Sie auf einen Punkt zwischen zwei Dock-Symbolen.</translation>
    </message>
    <message>
        <source>Click </source>
        <translation>Klicken Sie auf </translation>
    </message>
    <message>
        <source> in the menu bar for colors, thickness and height. Right-click a line in the Dock to style just that one.</source>
        <translation> in der Menüleiste für Farben, Stärke und Höhe. Klicken Sie mit der rechten Maustaste auf eine Linie im Dock, um nur diese zu gestalten.</translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. The Dock restarts. Undo is in the menu bar panel.</source>
        <translation>Gruppiert Ihre Apps nach Kategorie und setzt eine Linie zwischen die Gruppen. Das Dock startet neu. Widerrufen können Sie in den Einstellungen in der Menüleiste.</translation>
    </message>
    <message>
        <source>Hold ⌥ Option in the Dock to add, move or remove lines. Right-click a line to change just that one.</source>
        <translation>Halten Sie ⌥ Wahl im Dock gedrückt, um Linien hinzuzufügen, zu verschieben oder zu entfernen. Rechtsklick auf eine Linie ändert nur diese.</translation>
    </message>
    <message>
        <source>Click Edit Lines… to add, move or remove lines, and Kestrelle&apos;s item when done. Right-click a line to change just that one.</source>
        <translation>Klicken Sie auf „Linien bearbeiten …“, um Linien hinzuzufügen, zu verschieben oder zu entfernen, und danach auf Kestrelles Symbol. Rechtsklick auf eine Linie ändert nur diese.</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>Open Accessibility Settings…</source>
        <translation>Bedienungshilfen öffnen …</translation>
    </message>
</context>
<context>
    <name>LinePresets</name>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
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
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Half the Dock&apos;s height</source>
        <translation>Halbe Höhe des Docks</translation>
    </message>
    <message>
        <source>Three-quarters of the Dock&apos;s height</source>
        <translation>Drei Viertel der Höhe des Docks</translation>
    </message>
    <message>
        <source>Full Dock height</source>
        <translation>Volle Höhe des Docks</translation>
    </message>
</context>
<context>
    <name>LoginItem</name>
    <message>
        <source>%1 could not be looked at: %2</source>
        <translation>%1 konnte nicht angesehen werden: %2</translation>
    </message>
    <message>
        <source>%1 was not written by Kestrelle, so it is left as it is. Edit or remove it yourself to change what opens at login.</source>
        <translation>%1 wurde nicht von Kestrelle geschrieben und bleibt deshalb, wie es ist. Bearbeiten oder entfernen Sie es selbst, um zu ändern, was beim Anmelden öffnet.</translation>
    </message>
    <message>
        <source>The folder %1 could not be created.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>MenuRow</name>
    <message>
        <source>Other color…</source>
        <translation>Andere Farbe …</translation>
    </message>
    <message>
        <source>Thickness %1 points</source>
        <translation>Stärke %1 Punkt</translation>
    </message>
    <message>
        <source>Height half</source>
        <translation>Höhe halb</translation>
    </message>
    <message>
        <source>Height three quarters</source>
        <translation>Höhe drei Viertel</translation>
    </message>
    <message>
        <source>Height full</source>
        <translation>Höhe voll</translation>
    </message>
    <message>
        <source>Height %1 percent</source>
        <translation>Höhe %1 Prozent</translation>
    </message>
</context>
<context>
    <name>NoDock</name>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Hold Alt and click a dot between two icons on the dock.</source>
        <translation>Halten Sie Alt gedrückt und klicken Sie auf einen Punkt zwischen zwei Symbolen des Docks.</translation>
    </message>
    <message>
        <source> in the tray or the top bar for colors, thickness and height. Right-click a line on the dock to style just that one.</source>
        <translation> im Infobereich oder in der oberen Leiste für Farben, Stärke und Höhe. Klicken Sie mit der rechten Maustaste auf eine Linie im Dock, um nur diese zu gestalten.</translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups.</source>
        <translation>Gruppiert Ihre Apps nach Kategorie und setzt eine Linie zwischen die Gruppen.</translation>
    </message>
    <message>
        <source>Hold Alt over the dock to add, move or remove lines. Right-click a line to change just that one.</source>
        <translation>Halten Sie Alt über dem Dock gedrückt, um Linien hinzuzufügen, zu verschieben oder zu entfernen. Rechtsklick auf eine Linie ändert nur diese.</translation>
    </message>
</context>
<context>
    <name>PanelTexts</name>
    <message>
        <source>1 line</source>
        <translation>1 Linie</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Linien</translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. The Dock restarts.</source>
        <translation>Gruppiert Ihre Apps nach Kategorie und setzt eine Linie zwischen die Gruppen. Das Dock startet neu.</translation>
    </message>
    <message>
        <source>Puts back the app order and lines from before sorting</source>
        <translation>Stellt die Reihenfolge der Apps und die Linien von vor dem Sortieren wieder her</translation>
    </message>
    <message>
        <source>Edit Lines…</source>
        <translation>Linien bearbeiten …</translation>
    </message>
    <message>
        <source>GNOME’s accessibility bus has stopped, so Kestrelle can’t see the dock. The lines come back by themselves when the bus runs again and GNOME Shell is on it (after the shell restarts, or at the next login).</source>
        <translation>Der Barrierefreiheitsbus von GNOME läuft nicht mehr, daher sieht Kestrelle das Dock nicht. Die Linien kommen von selbst zurück, sobald der Bus wieder läuft und die GNOME Shell mit ihm verbunden ist (nach einem Neustart der Shell oder bei der nächsten Anmeldung).</translation>
    </message>
    <message>
        <source>No dock</source>
        <translation>Kein Dock</translation>
    </message>
    <message>
        <source>No dock that Kestrelle can draw on is running.</source>
        <translation>Es läuft kein Dock, auf dem Kestrelle zeichnen kann.</translation>
    </message>
    <message>
        <source>Start a Dock</source>
        <translation>Ein Dock starten</translation>
    </message>
    <message>
        <source>Kestrelle draws its lines on Plank, on GNOME’s Dash-to-Dock and on Ubuntu Dock. Start Plank from your applications, or turn on Dash-to-Dock or Ubuntu Dock in GNOME’s Extensions app. The lines appear as soon as the dock does.</source>
        <translation>Kestrelle zeichnet seine Linien auf Plank, auf Dash-to-Dock der GNOME Shell und auf dem Ubuntu-Dock. Starten Sie Plank aus Ihren Anwendungen oder schalten Sie Dash-to-Dock oder das Ubuntu-Dock in der Erweiterungen-App von GNOME ein. Die Linien erscheinen, sobald das Dock da ist.</translation>
    </message>
</context>
<context>
    <name>Sort</name>
    <message>
        <source>Couldn&apos;t read GNOME Shell&apos;s favourites</source>
        <translation>Die Favoriten der GNOME Shell konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>The setting &quot;favorite-apps&quot; of org.gnome.shell did not read (is GNOME Shell installed?); nothing was changed.</source>
        <translation>Die Einstellung „favorite-apps“ von org.gnome.shell ließ sich nicht lesen (ist die GNOME Shell installiert?); nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t write GNOME Shell&apos;s favourites</source>
        <translation>Die Favoriten der GNOME Shell konnten nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The setting &quot;favorite-apps&quot; of org.gnome.shell did not take the new order; nothing was changed.</source>
        <translation>Die Einstellung „favorite-apps“ von org.gnome.shell nahm die neue Reihenfolge nicht an; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read a favourite&apos;s desktop entry</source>
        <translation>Der Desktop-Eintrag eines Favoriten konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t keep a backup of GNOME Shell&apos;s favourites</source>
        <translation>Von den Favoriten der GNOME Shell konnte keine Sicherung angelegt werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t store the undo for the sort</source>
        <translation>Das Widerrufen des Sortierens konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Kestrelle&apos;s settings could not be written; nothing was changed.</source>
        <translation>Kestrelles Einstellungen konnten nicht geschrieben werden; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read Plank&apos;s list of launchers</source>
        <translation>Planks Liste der Starter konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Its &quot;dock-items&quot; setting did not read; nothing was changed.</source>
        <translation>Seine Einstellung „dock-items“ ließ sich nicht lesen; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t find Plank&apos;s launchers</source>
        <translation>Planks Starter wurden nicht gefunden</translation>
    </message>
    <message>
        <source>The folder %1 is missing; nothing was changed.</source>
        <translation>Der Ordner %1 fehlt; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Plank&apos;s launchers are read-only</source>
        <translation>Planks Starter sind schreibgeschützt</translation>
    </message>
    <message>
        <source>The folder %1 is read-only, so its launchers are kept as they are; nothing was changed.</source>
        <translation>Der Ordner %1 ist schreibgeschützt, daher bleiben seine Starter, wie sie sind; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Plank&apos;s list names a launcher that is missing</source>
        <translation>Planks Liste nennt einen Starter, der fehlt</translation>
    </message>
    <message>
        <source>Couldn&apos;t read a Plank launcher</source>
        <translation>Ein Starter von Plank konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>A Plank launcher is damaged</source>
        <translation>Ein Starter von Plank ist beschädigt</translation>
    </message>
    <message>
        <source>Plank&apos;s name on the bus belongs to another program</source>
        <translation>Planks Name auf dem Bus gehört einem anderen Programm</translation>
    </message>
    <message>
        <source>Plank did not start again</source>
        <translation>Plank ist nicht wieder gestartet</translation>
    </message>
    <message>
        <source>Its launchers are in their new order; start Plank to see them.</source>
        <translation>Seine Starter sind in der neuen Reihenfolge; starten Sie Plank, um sie zu sehen.</translation>
    </message>
    <message>
        <source>Plank is slow to take its new order</source>
        <translation>Plank übernimmt seine neue Reihenfolge nur langsam</translation>
    </message>
    <message>
        <source>Its launchers are sorted, and Plank was asked to quit to show them; it has not quit yet and will be started again as soon as it does.</source>
        <translation>Seine Starter sind sortiert, und Plank wurde gebeten, sich zu beenden, um sie zu zeigen; es hat sich noch nicht beendet und wird wieder gestartet, sobald es das tut.</translation>
    </message>
    <message>
        <source>Plank quit while its launchers were being sorted</source>
        <translation>Plank hat sich beendet, während seine Starter sortiert wurden</translation>
    </message>
    <message>
        <source>Their order is as it was; nothing was changed.</source>
        <translation>Ihre Reihenfolge ist wie zuvor; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Plank did not quit to take its new order</source>
        <translation>Plank hat sich nicht beendet, um seine neue Reihenfolge zu übernehmen</translation>
    </message>
    <message>
        <source>It is stopped or does not take the request to quit, so it was left running as it was; its launchers are as they were and nothing was changed.</source>
        <translation>Es ist angehalten oder nimmt die Bitte, sich zu beenden, nicht an, daher läuft es weiter wie zuvor; seine Starter sind wie vorher, und nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read a launcher&apos;s desktop entry</source>
        <translation>Der Desktop-Eintrag eines Starters konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t keep a backup of Plank&apos;s launchers</source>
        <translation>Von Planks Startern konnte keine Sicherung angelegt werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t write Plank&apos;s list of launchers</source>
        <translation>Planks Liste der Starter konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Its &quot;dock-items&quot; setting did not take the new order; nothing was changed.</source>
        <translation>Seine Einstellung „dock-items“ nahm die neue Reihenfolge nicht an; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Its &quot;dock-items&quot; setting did not take the order before the sort; nothing was changed.</source>
        <translation>Seine Einstellung „dock-items“ nahm die Reihenfolge von vor dem Sortieren nicht an; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t put the settings back</source>
        <translation>Die Einstellungen konnten nicht zurückgesetzt werden</translation>
    </message>
    <message>
        <source>The Dock&apos;s list could not be rewritten, so it is as it was; but Kestrelle&apos;s settings could not be written back either, and Undo or the spacers may not match the Dock.</source>
        <translation>Die Liste des Docks konnte nicht neu geschrieben werden und ist deshalb wie zuvor; aber auch Kestrelles Einstellungen konnten nicht zurückgeschrieben werden, und Widerrufen oder die Abstände passen womöglich nicht zum Dock.</translation>
    </message>
    <message>
        <source>All your favourites fall into one category</source>
        <translation>Alle Ihre Favoriten gehören zu einer Kategorie</translation>
    </message>
    <message>
        <source>Sorting them would keep their order and only remove the lines between them, so nothing was changed.</source>
        <translation>Das Sortieren würde ihre Reihenfolge behalten und nur die Linien zwischen ihnen entfernen, daher wurde nichts geändert.</translation>
    </message>
    <message>
        <source>%1 %2, so its category is unknown; nothing was changed.</source>
        <translation>%1: %2, daher ist seine Kategorie unbekannt; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>%1 could not be written; nothing was changed.</source>
        <translation>%1 konnte nicht geschrieben werden; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>GNOME&apos;s settings are slow to answer</source>
        <translation>GNOMEs Einstellungen antworten langsam</translation>
    </message>
    <message>
        <source>The favourites&apos; order from before the sort was sent and waits there. Once GNOME&apos;s settings store it, Kestrelle puts the lines back with it; if they refuse it, nothing changes.</source>
        <translation>Die Reihenfolge der Favoriten von vor dem Sortieren wurde gesendet und wartet dort. Sobald GNOMEs Einstellungen sie speichern, setzt Kestrelle die Linien mit ihr zurück; lehnen sie sie ab, ändert sich nichts.</translation>
    </message>
    <message>
        <source>The sorted order of the favourites was sent and waits there. Once GNOME&apos;s settings store it, Kestrelle puts the lines between the groups and Undo becomes available; if they refuse it, nothing changes.</source>
        <translation>Die sortierte Reihenfolge der Favoriten wurde gesendet und wartet dort. Sobald GNOMEs Einstellungen sie speichern, setzt Kestrelle die Linien zwischen die Gruppen, und Widerrufen wird möglich; lehnen sie sie ab, ändert sich nichts.</translation>
    </message>
    <message>
        <source>The setting &quot;favorite-apps&quot; of org.gnome.shell took only part of the new order. Undo puts back the order from before the sort.</source>
        <translation>Die Einstellung „favorite-apps“ von org.gnome.shell nahm nur einen Teil der neuen Reihenfolge an. Widerrufen stellt die Reihenfolge von vor dem Sortieren wieder her.</translation>
    </message>
    <message>
        <source>The setting &quot;favorite-apps&quot; of org.gnome.shell did not take the new order, so the favourites are as they were; but Kestrelle&apos;s settings could not be written back either, and Undo may now offer to put back an order that was never changed.</source>
        <translation>Die Einstellung „favorite-apps“ von org.gnome.shell nahm die neue Reihenfolge nicht an, daher sind die Favoriten wie zuvor; aber auch Kestrelles Einstellungen konnten nicht zurückgeschrieben werden, und Widerrufen bietet womöglich an, eine nie geänderte Reihenfolge wiederherzustellen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t store the lines</source>
        <translation>Die Linien konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>The favourites are back in their order from before the sort, but Kestrelle&apos;s settings could not be written, so the lines are not all back.</source>
        <translation>Die Favoriten sind wieder in ihrer Reihenfolge von vor dem Sortieren, aber Kestrelles Einstellungen konnten nicht geschrieben werden, daher sind nicht alle Linien zurück.</translation>
    </message>
    <message>
        <source>The favourites are sorted, but Kestrelle&apos;s settings could not be written, so the lines between the groups are missing.</source>
        <translation>Die Favoriten sind sortiert, aber Kestrelles Einstellungen konnten nicht geschrieben werden, daher fehlen die Linien zwischen den Gruppen.</translation>
    </message>
    <message>
        <source>GNOME&apos;s settings have not answered yet</source>
        <translation>GNOMEs Einstellungen haben noch nicht geantwortet</translation>
    </message>
    <message>
        <source>The last change of the favourites still waits for GNOME&apos;s settings; try again once it is done.</source>
        <translation>Die letzte Änderung der Favoriten wartet noch auf GNOMEs Einstellungen; versuchen Sie es erneut, sobald sie erledigt ist.</translation>
    </message>
    <message>
        <source>%1 %2; nothing was changed.</source>
        <translation>%1: %2; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>%1 is not a launcher file Kestrelle can read (no Launcher in its [PlankDockItemPreferences]); nothing was changed.</source>
        <translation>%1 ist keine Starterdatei, die Kestrelle lesen kann (kein Launcher in ihrem [PlankDockItemPreferences]); nichts wurde geändert.</translation>
    </message>
    <message>
        <source>%1 (process %2) owns net.launchpad.plank but is not Plank, so Kestrelle would not end it to show a new order; nothing was changed.</source>
        <translation>%1 (Prozess %2) besitzt net.launchpad.plank, ist aber nicht Plank, daher beendet Kestrelle es nicht, um eine neue Reihenfolge zu zeigen; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Kestrelle could not put Plank&apos;s &quot;dock-items&quot; back as it was, so Plank shows the new order when it starts again; the lines follow that order.</source>
        <translation>Kestrelle konnte Planks „dock-items“ nicht wie zuvor zurücksetzen, daher zeigt Plank beim nächsten Start die neue Reihenfolge; die Linien folgen dieser Reihenfolge.</translation>
    </message>
    <message>
        <source>Plank&apos;s launchers are as they were, but Kestrelle&apos;s settings could not be written back, so the lines and Undo may not match them.</source>
        <translation>Planks Starter sind wie zuvor, aber Kestrelles Einstellungen konnten nicht zurückgeschrieben werden, daher passen die Linien und Widerrufen womöglich nicht zu ihnen.</translation>
    </message>
    <message>
        <source>Plank&apos;s launchers are back in their order from before the sort, but Kestrelle&apos;s settings could not be written, so the lines are not all back.</source>
        <translation>Planks Starter sind wieder in ihrer Reihenfolge von vor dem Sortieren, aber Kestrelles Einstellungen konnten nicht geschrieben werden, daher sind nicht alle Linien zurück.</translation>
    </message>
    <message>
        <source>Plank&apos;s launchers are sorted, but Kestrelle&apos;s settings could not be written, so the lines between the groups are missing.</source>
        <translation>Planks Starter sind sortiert, aber Kestrelles Einstellungen konnten nicht geschrieben werden, daher fehlen die Linien zwischen den Gruppen.</translation>
    </message>
    <message>
        <source>All your launchers fall into one category</source>
        <translation>Alle Ihre Starter gehören zu einer Kategorie</translation>
    </message>
    <message>
        <source>Its &quot;dock-items&quot; setting did not take the new order, so the launchers are as they were; but Kestrelle&apos;s settings could not be written back either, and Undo may now offer to put back an order that was never changed.</source>
        <translation>Seine Einstellung „dock-items“ nahm die neue Reihenfolge nicht an, daher sind die Starter wie zuvor; aber auch Kestrelles Einstellungen konnten nicht zurückgeschrieben werden, und Widerrufen bietet womöglich an, eine nie geänderte Reihenfolge wiederherzustellen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read Cinnamon&apos;s pinned apps</source>
        <translation>Die angehefteten Apps von Cinnamon konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Cinnamon</source>
        <translation>Cinnamon war nicht erreichbar</translation>
    </message>
    <message>
        <source>Cinnamon&apos;s shell did not take the new order of the pinned apps (is it running?); nothing was changed.</source>
        <translation>Die Shell von Cinnamon hat die neue Reihenfolge der angehefteten Apps nicht angenommen (läuft sie?); nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The pinned apps changed while they were being sorted; nothing was changed. Try again.</source>
        <translation>Die angehefteten Apps haben sich während des Sortierens geändert; nichts wurde geändert. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>%1 could not be written, so Cinnamon kept the pinned apps as they were; nothing was changed.</source>
        <translation>%1 konnte nicht geschrieben werden, daher hat Cinnamon die angehefteten Apps belassen, wie sie waren; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The window list whose pinned apps were read no longer runs; nothing was changed.</source>
        <translation>Die Fensterliste, deren angeheftete Apps gelesen wurden, läuft nicht mehr; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Cinnamon did not answer in time, and gives up a change it takes too late; nothing was changed.</source>
        <translation>Cinnamon hat nicht rechtzeitig geantwortet und verwirft eine Änderung, die zu spät kommt; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Cinnamon refused the new order of the pinned apps (this version may not be supported); nothing was changed.</source>
        <translation>Cinnamon hat die neue Reihenfolge der angehefteten Apps abgelehnt (diese Version wird womöglich nicht unterstützt); nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Cinnamon has not answered yet</source>
        <translation>Cinnamon hat noch nicht geantwortet</translation>
    </message>
    <message>
        <source>The last change of the pinned apps still waits for Cinnamon; try again once it is done.</source>
        <translation>Die letzte Änderung der angehefteten Apps wartet noch auf Cinnamon; versuchen Sie es erneut, sobald sie fertig ist.</translation>
    </message>
    <message>
        <source>All your pinned apps fall into one category</source>
        <translation>Alle Ihre angehefteten Apps gehören zu einer Kategorie</translation>
    </message>
    <message>
        <source>Couldn&apos;t read a pinned app&apos;s desktop entry</source>
        <translation>Der Desktop-Eintrag einer angehefteten App konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t keep a backup of Cinnamon&apos;s pinned apps</source>
        <translation>Von den angehefteten Apps von Cinnamon konnte keine Sicherung angelegt werden</translation>
    </message>
    <message>
        <source>Cinnamon is slow to answer</source>
        <translation>Cinnamon antwortet langsam</translation>
    </message>
    <message>
        <source>The new order of the pinned apps was sent to Cinnamon and waits there. If Cinnamon takes it, Kestrelle puts the lines with it; if it does not answer in time, nothing changes.</source>
        <translation>Die neue Reihenfolge der angehefteten Apps wurde an Cinnamon gesendet und wartet dort. Nimmt Cinnamon sie an, setzt Kestrelle die Linien dazu; antwortet es nicht rechtzeitig, ändert sich nichts.</translation>
    </message>
    <message>
        <source>Kestrelle&apos;s settings could not be written back either, and Undo may now offer to put back an order that was never changed.</source>
        <translation>Auch Kestrelles Einstellungen konnten nicht zurückgeschrieben werden, und Widerrufen bietet nun womöglich an, eine Reihenfolge wiederherzustellen, die nie geändert wurde.</translation>
    </message>
    <message>
        <source>Couldn&apos;t write Cinnamon&apos;s pinned apps</source>
        <translation>Die angehefteten Apps von Cinnamon konnten nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The pinned apps are back in their order from before the sort, but Kestrelle&apos;s settings could not be written, so the lines are not all back.</source>
        <translation>Die angehefteten Apps stehen wieder in ihrer Reihenfolge von vor dem Sortieren, aber Kestrelles Einstellungen konnten nicht geschrieben werden, daher sind nicht alle Linien zurück.</translation>
    </message>
    <message>
        <source>The pinned apps are sorted, but Kestrelle&apos;s settings could not be written, so the lines between the groups are missing.</source>
        <translation>Die angehefteten Apps sind sortiert, aber Kestrelles Einstellungen konnten nicht geschrieben werden, daher fehlen die Linien zwischen den Gruppen.</translation>
    </message>
    <message>
        <source>is not a settings file that reads (damaged JSON)</source>
        <translation>ist keine lesbare Einstellungsdatei (beschädigtes JSON)</translation>
    </message>
    <message>
        <source>holds no list of pinned apps (&quot;pinned-apps&quot; with its &quot;value&quot;)</source>
        <translation>enthält keine Liste angehefteter Apps („pinned-apps“ mit seinem „value“)</translation>
    </message>
    <message>
        <source>lists a pinned app that is not a desktop id</source>
        <translation>nennt eine angeheftete App, die keine Desktop-ID ist</translation>
    </message>
    <message>
        <source>holds no grouped window list that Cinnamon&apos;s panels show</source>
        <translation>enthält keine gruppierte Fensterliste, die Cinnamons Leisten zeigen</translation>
    </message>
</context>
<context>
    <name>TrustPrompt</name>
    <message>
        <source>Deny</source>
        <translation>Ablehnen</translation>
    </message>
</context>
<context>
    <name>Welcome</name>
    <message>
        <source>Kestrelle can see your Dock.</source>
        <translation>Kestrelle kann Ihr Dock sehen.</translation>
    </message>
    <message>
        <source>Add a line</source>
        <translation>Eine Linie hinzufügen</translation>
    </message>
    <message>
        <source>Change the look</source>
        <translation>Das Aussehen ändern</translation>
    </message>
    <message>
        <source>Welcome to Kestrelle</source>
        <translation>Willkommen bei Kestrelle</translation>
    </message>
    <message>
        <source>Lines between groups of apps in your Dock.</source>
        <translation>Linien zwischen Gruppen von Apps in Ihrem Dock.</translation>
    </message>
    <message>
        <source>Or sort the Dock by category</source>
        <translation>Oder das Dock nach Kategorie sortieren</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Allow Accessibility</source>
        <translation>Bedienungshilfen erlauben</translation>
    </message>
    <message>
        <source>Kestrelle uses it only to see where your Dock icons are. Turn on Kestrelle in the list that opens.</source>
        <translation>Kestrelle nutzt sie nur, um zu sehen, wo Ihre Dock-Symbole sind. Schalten Sie Kestrelle in der Liste ein, die sich öffnet.</translation>
    </message>
    <message>
        <source>Kestrelle needs Accessibility access to see where your Dock icons are.</source>
        <translation>Kestrelle braucht Zugriff auf die Bedienungshilfen, um zu sehen, wo Ihre Dock-Symbole sind.</translation>
    </message>
</context>
<context>
    <name>kestrelle::DashToDock::Host</name>
    <message>
        <source>Accessibility Is Off</source>
        <translation>Barrierefreiheit ist aus</translation>
    </message>
    <message>
        <source>Kestrelle reads where Dash-to-Dock’s icons are through GNOME’s accessibility bus, which is turned off.</source>
        <translation>Kestrelle liest über GNOMEs Barrierefreiheitsbus, wo die Symbole von Dash-to-Dock sind, und dieser ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Turn it on to let Kestrelle draw its lines: Kestrelle can switch on GNOME’s accessibility setting (toolkit-accessibility) for you. Log out and back in if the dock still cannot be read.</source>
        <translation>Schalten Sie ihn ein, damit Kestrelle seine Linien zeichnen kann: Kestrelle kann GNOMEs Einstellung für Barrierefreiheit (toolkit-accessibility) für Sie einschalten. Melden Sie sich ab und wieder an, falls das Dock dann noch nicht gelesen werden kann.</translation>
    </message>
    <message>
        <source>Turn On Accessibility</source>
        <translation>Barrierefreiheit einschalten</translation>
    </message>
    <message>
        <source>GNOME’s accessibility bus is off. Kestrelle turns it on to see where your dock icons are.</source>
        <translation>GNOMEs Barrierefreiheitsbus ist aus. Kestrelle schaltet ihn ein, um zu sehen, wo Ihre Dock-Symbole sind.</translation>
    </message>
    <message>
        <source>Kestrelle needs GNOME’s accessibility bus to see where your dock icons are.</source>
        <translation>Kestrelle braucht GNOMEs Barrierefreiheitsbus, um zu sehen, wo Ihre Dock-Symbole sind.</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Hold Alt and click a dot between two icons on the dock.</source>
        <translation>Halten Sie Alt gedrückt und klicken Sie auf einen Punkt zwischen zwei Symbolen des Docks.</translation>
    </message>
    <message>
        <source>Click </source>
        <translation>Klicken Sie auf </translation>
    </message>
    <message>
        <source> in the top bar for colors, thickness and height. Hold Alt and right-click a line on the dock to style just that one.</source>
        <translation> in der oberen Leiste für Farben, Stärke und Höhe. Halten Sie Alt und klicken Sie mit der rechten Maustaste auf eine Linie im Dock, um nur diese zu gestalten.</translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. Undo is in Kestrelle&apos;s panel.</source>
        <translation>Gruppiert Ihre Apps nach Kategorie und setzt eine Linie zwischen die Gruppen. Widerrufen können Sie in Kestrelles Einstellungen.</translation>
    </message>
    <message>
        <source>Hold Alt over the dock to add, move or remove lines. Hold Alt and right-click a line to change just that one.</source>
        <translation>Halten Sie Alt über dem Dock gedrückt, um Linien hinzuzufügen, zu verschieben oder zu entfernen. Alt und Rechtsklick auf eine Linie ändert nur diese.</translation>
    </message>
    <message>
        <source>Click Edit Lines… to add, move or remove lines, and Kestrelle&apos;s item when done. Hold Alt and right-click a line to change just that one.</source>
        <translation>Klicken Sie auf „Linien bearbeiten …“, um Linien hinzuzufügen, zu verschieben oder zu entfernen, und danach auf Kestrelles Symbol. Alt und Rechtsklick auf eine Linie ändert nur diese.</translation>
    </message>
</context>
<context>
    <name>kestrelle::DockHost</name>
    <message>
        <source>Accessibility Access</source>
        <translation>Zugriff auf Bedienungshilfen</translation>
    </message>
    <message>
        <source>“Kestrelle” would like to control this computer using accessibility features.</source>
        <translation>„Kestrelle“ möchte diesen Computer über die Bedienungshilfen steuern.</translation>
    </message>
    <message>
        <source>Kestrelle reads the positions of the Dock’s icons to draw its lines between them. Grant access in Privacy &amp; Security, Accessibility, in System Settings.</source>
        <translation>Kestrelle liest die Positionen der Dock-Symbole, um seine Linien dazwischen zu zeichnen. Erteilen Sie den Zugriff in den Systemeinstellungen unter „Datenschutz &amp; Sicherheit“, „Bedienungshilfen“.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Systemeinstellungen öffnen</translation>
    </message>
</context>
<context>
    <name>kestrelle::OverlayPresenter</name>
    <message>
        <source>Line after %1</source>
        <translation>Linie nach %1</translation>
    </message>
    <message>
        <source>Place for a line after %1</source>
        <translation>Platz für eine Linie nach %1</translation>
    </message>
</context>
<context>
    <name>kestrelle::PanelView</name>
    <message>
        <source>Kestrelle</source>
        <translation>Kestrelle</translation>
    </message>
    <message>
        <source>Getting started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Sort Dock by Category</source>
        <translation>Dock nach Kategorie sortieren</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Open at Login</source>
        <translation>Beim Login öffnen</translation>
    </message>
    <message>
        <source>Remove All Lines</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>kestrelle::Plank::Host</name>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Hold Alt and click a dot between two icons on the dock.</source>
        <translation>Halten Sie Alt gedrückt und klicken Sie auf einen Punkt zwischen zwei Symbolen des Docks.</translation>
    </message>
    <message>
        <source>Click </source>
        <translation>Klicken Sie auf </translation>
    </message>
    <message>
        <source> in the tray for colors, thickness and height. Right-click a line on the dock to style just that one.</source>
        <translation> im Infobereich für Farben, Stärke und Höhe. Klicken Sie mit der rechten Maustaste auf eine Linie im Dock, um nur diese zu gestalten.</translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. Plank restarts. Undo is in Kestrelle&apos;s panel.</source>
        <translation>Gruppiert Ihre Apps nach Kategorie und setzt eine Linie zwischen die Gruppen. Plank startet neu. Widerrufen können Sie in Kestrelles Einstellungen.</translation>
    </message>
    <message>
        <source>Hold Alt over the dock to add, move or remove lines. Right-click a line to change just that one.</source>
        <translation>Halten Sie Alt über dem Dock gedrückt, um Linien hinzuzufügen, zu verschieben oder zu entfernen. Rechtsklick auf eine Linie ändert nur diese.</translation>
    </message>
    <message>
        <source>Find Plank</source>
        <translation>Plank finden</translation>
    </message>
</context>
<context>
    <name>kestrelle::Shell</name>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Remove Line</source>
        <translation>Linie entfernen</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Open Kestrelle…</source>
        <translation>Kestrelle öffnen …</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Couldn&apos;t change Open at Login</source>
        <translation>„Beim Login öffnen“ konnte nicht geändert werden</translation>
    </message>
    <message>
        <source>Welcome to Kestrelle</source>
        <translation>Willkommen bei Kestrelle</translation>
    </message>
</context>
</TS>
