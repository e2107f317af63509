<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>zepprtoptions</name>
    <message>
        <source>Printer options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows and changes the printer settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user&apos;s settings directory (sets ZEPUserSettingPath).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An administration directory; repeat it, most authoritative first (sets ZEPReferenceSettingPath).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administration mode: edit and publish the first administration level (sets ZEPSettingAdministrationMode=1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load the component from PATH instead of by its library name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--reference-dir &apos;%1&apos; holds &apos;:&apos;, which separates the directories of ZEPReferenceSettingPath: use a directory without &apos;:&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--reference-dir needs a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--settings-dir needs a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zepprtoptions: there is no display to show the printer options on (DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop session, or change the settings with zepprtadmin</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::DirectoriesModel</name>
    <message>
        <source>Protect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 means %2 on this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this machine</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::DirectoriesSection</name>
    <message>
        <source>&amp;Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Lock this setting for all users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer directories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The directories in which printer definitions are looked up, in this order, each protected or free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer &amp;directories, in search order:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a printer directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds a directory after the selected one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ed&amp;it…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the printer directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes the selected directory or its protection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the printer directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removes the selected directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the directory up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looks the selected directory up one place earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move dow&amp;n</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the directory down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looks the selected directory up one place later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry %1 %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::DirectoryEntryDialog</name>
    <message>
        <source>Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The directory in which printer definitions are looked up; ${NAME} stands for an environment variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse for the directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chooses the directory in a file dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protect keeps the printer definitions in this directory from being changed; Free lets them be changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Directory:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Protection:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the directory: an entry without one cannot be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The directory %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer directory</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::GroupsModel</name>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printers</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::GroupsSection</name>
    <message>
        <source>Rese&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock t&amp;his setting for all users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Named groups of printers: a group&apos;s name and the printers it holds, edited in place (F2 edits the selected cell)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer &amp;groups:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add gr&amp;oup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a printer group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds a group after the selected one and starts editing its name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remo&amp;ve group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the printer group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removes the selected group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group %1 %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printers of group %1 (%2) %3.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::PageSettings</name>
    <message>
        <source>%1 could not be read (%2) and no copy of it is kept, so its locks cannot be checked. Nothing was saved: make the level&apos;s directory reachable again, then press Apply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot change %1: %2. Nothing was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot publish %1: its lock file %2 is held by %3. Another publish of this level is running, or one was stopped before it ended; if none is running, remove %2 and press Apply again. Nothing was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save the printer settings to %1: %2. What to do: %3. Nothing was saved; your changes are still on the page, and OK or Apply tries again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::PathSection</name>
    <message>
        <source>R&amp;eset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loc&amp;k this setting for all users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lo&amp;ck this setting for all users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The directory in which new printers are created; ${NAME} stands for an environment variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer driver configuration file; ${NAME} stands for an environment variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty: the default applies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New printer director&amp;y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver con&amp;figuration file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bro&amp;wse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse for the new printer directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse for the driver configuration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chooses it in a file dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 on this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this machine: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::PrinterOptionsDialog</name>
    <message>
        <source>Printer options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saves the changes and closes the window (Return)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;pply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saves the changes and keeps the window open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drops every change and closes the window (Escape)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer options: administration</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::PrinterOptionsPage</name>
    <message>
        <source>Printer options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administration mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administration mode: you are editing %1, which every user it serves reads. OK and Apply publish it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer settings cannot be shown: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was saved: correct the marked fields of %1 first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes made elsewhere are not shown while the page is open: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::SettingSection</name>
    <message>
        <source>Problem with %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where %1 comes from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Why %1 is locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drops your own value, so that the administrator&apos;s value or the default applies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock %1 for all users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locks the setting at this administration level, so that no user can change it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::SettingTexts</name>
    <message>
        <source>Printer directories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New printer directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver configuration path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n directories</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n groups</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>administration level %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>administration level %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>your own settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where this value comes from cannot be told.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: the default (nothing is stored)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set: nothing is stored (an empty list would read as the default entries)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set: nothing is stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set: nothing is stored, and there is no default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: your own settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: your own settings (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: this level, administration level 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: this level, administration level 0 (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: administration level %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: administration level %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: an unknown source (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stored value cannot be read (it is incomplete or damaged): enter a new value and press Apply to replace it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locked by %1: only the administrator of that directory can change it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stored value changed meanwhile: it is now %1, from %2. Your change is kept: OK or Apply saves it over that value, Cancel drops it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This setting was locked meanwhile, so your change to it cannot be saved and was dropped; the locked value is shown.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::SettingsWatcher</name>
    <message>
        <source>the system gives no descriptor to watch the settings with (too many open files or inotify instances?): changes made elsewhere show when the page is opened again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the component publishes no change of its settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the component&apos;s controller takes no callback for its changes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zepprtoptions::VariableMeaning</name>
    <message>
        <source>%1 is not set here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 are not set here</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
