<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Help</name>
    <message>
        <source>kestrelle: draws thin coloured separator lines in the gaps between the icons of the Dock.
Its item (in the tray, the top bar or the menu bar) opens the settings panel; hold Alt over
the Dock to add, move or remove lines; each Dock&apos;s own ways are below.

usage: kestrelle              run (a second launch opens the running one&apos;s panel)
       kestrelle --dock NAME  run on this Dock: auto (the default: the first of these that runs,
                              else the first, awaited) or one of
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>       kestrelle --edit       edit mode on in the running one, or off when it is on (where Alt
                              is not heard, as on a Wayland session: bind it to a shortcut);
                              it ends by itself 30 seconds after the last change
       kestrelle --help       this text
       kestrelle --version    the version

on each Dock:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
files:
  $XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist   Kestrelle&apos;s settings
                              (lineAfter, lineStyles, lineColor, lineThickness, lineHeight)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  $XDG_CONFIG_HOME/autostart/kestrelle.desktop   open at login

environment: XDG_CONFIG_HOME (~/.config), XDG_DATA_HOME (~/.local/share), XDG_RUNTIME_DIR
(else a private /tmp/kestrelle-&lt;uid&gt;), KESTRELLE_SIM_ROOT (the simulated Mac&apos;s app
bundles), KESTRELLE_FORCE_EDIT=1 (edit mode without Alt), DISPLAY.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such Dock: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the simulated Dock (kestrelle-dock), when its process runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  $XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist   the Dock&apos;s list, rewritten
                              for spacers and sorting
  $XDG_DATA_HOME/Kestrelle/persistent-apps-before-spacers.plist   a one-time backup
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    hold Alt (Option) over the Dock to add, move or remove lines, and right-click a line
    to style it; the item is in the menu bar (the tray, or the top right of the screen).
    It needs accessibility access: kestrelle-dock --privacy grant org.kestrelle.Kestrelle
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plank, when it is on the session bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  $XDG_DATA_HOME/Kestrelle/plank-launchers-before-sort.plist   a one-time backup of
                              Plank&apos;s dock-items and launcher files, before its first sort
  dconf /net/launchpad/plank/docks/dock1/dock-items   Plank&apos;s order, rewritten when sorting
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    hold Alt over the dock to add, move or remove lines, and right-click a line to style it;
    the item is in the tray (or at the top right of the screen); no access to give.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GNOME Shell&apos;s Dash-to-Dock, read over the accessibility bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  $XDG_DATA_HOME/Kestrelle/favorite-apps-before-sort.plist   a one-time backup of GNOME&apos;s
                              favourites, before their first sort
  dconf /org/gnome/shell/favorite-apps   the dock&apos;s order, rewritten when sorting
  dconf /org/gnome/desktop/interface/toolkit-accessibility   turned on at your word
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    hold Alt over the dock to add, move or remove lines, and hold Alt and right-click a line
    to style it (the shell keeps a plain right-click); the item is in the top bar. It reads
    the dock over GNOME&apos;s accessibility bus, which Kestrelle turns on at your word.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostWords</name>
    <message>
        <source>Hold ⌥ Option and click a dot between two Dock icons.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> in the menu bar for colors, thickness and height. Right-click a line in the Dock to style just that one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. The Dock restarts. Undo is in the menu bar panel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold ⌥ Option in the Dock to add, move or remove lines. Right-click a line to change just that one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Edit Lines… to add, move or remove lines, and Kestrelle&apos;s item when done. Right-click a line to change just that one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Accessibility Settings…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinePresets</name>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half the Dock&apos;s height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Three-quarters of the Dock&apos;s height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Dock height</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MenuRow</name>
    <message>
        <source>Other color…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thickness %1 points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height half</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height three quarters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height %1 percent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PanelTexts</name>
    <message>
        <source>1 line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. The Dock restarts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Puts back the app order and lines from before sorting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Lines…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrustPrompt</name>
    <message>
        <source>Deny</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Welcome</name>
    <message>
        <source>Kestrelle can see your Dock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the look</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to Kestrelle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines between groups of apps in your Dock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or sort the Dock by category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Accessibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrelle uses it only to see where your Dock icons are. Turn on Kestrelle in the list that opens.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrelle needs Accessibility access to see where your Dock icons are.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrelle::DashToDock::Host</name>
    <message>
        <source>Accessibility Is Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrelle reads where Dash-to-Dock’s icons are through GNOME’s accessibility bus, which is turned off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn it on to let Kestrelle draw its lines: Kestrelle can switch on GNOME’s accessibility setting (toolkit-accessibility) for you. Log out and back in if the dock still cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On Accessibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GNOME’s accessibility bus is off. Kestrelle turns it on to see where your dock icons are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrelle needs GNOME’s accessibility bus to see where your dock icons are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold Alt and click a dot between two icons on the dock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> in the top bar for colors, thickness and height. Hold Alt and right-click a line on the dock to style just that one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. Undo is in Kestrelle&apos;s panel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold Alt over the dock to add, move or remove lines. Hold Alt and right-click a line to change just that one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Edit Lines… to add, move or remove lines, and Kestrelle&apos;s item when done. Hold Alt and right-click a line to change just that one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrelle::DockHost</name>
    <message>
        <source>Accessibility Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“Kestrelle” would like to control this computer using accessibility features.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrelle reads the positions of the Dock’s icons to draw its lines between them. Grant access in Privacy &amp; Security, Accessibility, in System Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrelle::OverlayPresenter</name>
    <message>
        <source>Line after %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place for a line after %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrelle::PanelView</name>
    <message>
        <source>Kestrelle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort Dock by Category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open at Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove All Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrelle::Plank::Host</name>
    <message>
        <source>Alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold Alt and click a dot between two icons on the dock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> in the tray for colors, thickness and height. Right-click a line on the dock to style just that one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups your apps by category and puts a line between groups. Plank restarts. Undo is in Kestrelle&apos;s panel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold Alt over the dock to add, move or remove lines. Right-click a line to change just that one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrelle::Shell</name>
    <message>
        <source>Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Kestrelle…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t change Open at Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to Kestrelle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
