<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>LauncherWindow</name>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Go back in history</source>
        <translation>Im Verlauf zurück</translation>
    </message>
    <message>
        <source>Go forward in history</source>
        <translation>Im Verlauf vorwärts</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>An update is available. Please update the application before proceeding.</source>
        <translation>Ein Update ist verfügbar. Bitte aktualisieren Sie die Anwendung, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>View Saved Logins</source>
        <translation>Gespeicherte Anmeldungen anzeigen</translation>
    </message>
    <message>
        <source>My Credentials</source>
        <translation>Meine Zugangsdaten</translation>
    </message>
    <message>
        <source>Manage Saved Passwords</source>
        <translation>Gespeicherte Passwörter verwalten</translation>
    </message>
    <message>
        <source>Delete Saved Passwords</source>
        <translation>Gespeicherte Passwörter löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all saved passwords?</source>
        <translation>Möchten Sie wirklich alle gespeicherten Passwörter löschen?</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Sind Sie sicher?</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>Passwort speichern</translation>
    </message>
    <message>
        <source>Do you want to save the password for this user?</source>
        <translation>Möchten Sie das Passwort für diesen Benutzer speichern?</translation>
    </message>
    <message>
        <source>You can change your decision from the Password Manager under file menu</source>
        <translation>Sie können Ihre Entscheidung jederzeit in der Passwortverwaltung im Menü Datei ändern</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Set Primary Password</source>
        <translation>Hauptpasswort festlegen</translation>
    </message>
    <message>
        <source>Set a Primary Password to protect your credentials on this computer.</source>
        <translation>Legen Sie ein Hauptpasswort fest, um Ihre Zugangsdaten auf diesem Computer zu schützen.</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Festlegen</translation>
    </message>
    <message>
        <source>New Primary Password</source>
        <translation>Neues Hauptpasswort</translation>
    </message>
    <message>
        <source>Confirm Primary Password</source>
        <translation>Hauptpasswort bestätigen</translation>
    </message>
    <message>
        <source>Primary Passwords entered do not match</source>
        <translation>Die eingegebenen Hauptpasswörter stimmen nicht überein</translation>
    </message>
    <message>
        <source>Password Required</source>
        <translation>Passwort erforderlich</translation>
    </message>
    <message>
        <source>Please enter your Primary Password</source>
        <translation>Bitte geben Sie Ihr Hauptpasswort ein</translation>
    </message>
    <message>
        <source>Forgot Primary Password?</source>
        <translation>Hauptpasswort vergessen?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Enter Primary Password</source>
        <translation>Hauptpasswort eingeben</translation>
    </message>
    <message>
        <source>Incorrect Primary Password entered</source>
        <translation>Das eingegebene Hauptpasswort ist falsch</translation>
    </message>
    <message>
        <source>Forgot Primary Password</source>
        <translation>Hauptpasswort vergessen</translation>
    </message>
    <message>
        <source>You can reset the Primary Password.</source>
        <translation>Sie können das Hauptpasswort zurücksetzen.</translation>
    </message>
    <message>
        <source>Remember My Credentials</source>
        <translation>Meine Zugangsdaten merken</translation>
    </message>
    <message>
        <source>We can save usernames and passwords that you use to access the game.</source>
        <translation>Wir können die Benutzernamen und Passwörter speichern, mit denen Sie sich im Spiel anmelden.</translation>
    </message>
    <message>
        <source>Continue without Primary Password</source>
        <translation>Ohne Hauptpasswort fortfahren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Passwörter</translation>
    </message>
    <message>
        <source>Clear Cache</source>
        <translation>Cache leeren</translation>
    </message>
    <message>
        <source>Cache is cleared</source>
        <translation>Der Cache wurde geleert</translation>
    </message>
    <message>
        <source>Reload current page</source>
        <translation>Aktuelle Seite neu laden</translation>
    </message>
    <message>
        <source>If you share your computer with anyone, it is recommended that you use a primary password.</source>
        <translation>Wenn Sie Ihren Computer mit anderen teilen, empfehlen wir Ihnen, ein Hauptpasswort zu verwenden.</translation>
    </message>
    <message>
        <source>Manage Primary Password</source>
        <translation>Hauptpasswort verwalten</translation>
    </message>
    <message>
        <source>Add Credentials</source>
        <translation>Zugangsdaten hinzufügen</translation>
    </message>
    <message>
        <source>Primary Password</source>
        <translation>Hauptpasswort</translation>
    </message>
    <message>
        <source>Remove Primary Password</source>
        <translation>Hauptpasswort entfernen</translation>
    </message>
    <message>
        <source>Change Primary Password</source>
        <translation>Hauptpasswort ändern</translation>
    </message>
    <message>
        <source>Yes, Remove it</source>
        <translation>Ja, entfernen</translation>
    </message>
    <message>
        <source>Resetting your Primary Password will remove all of your saved usernames and passwords.</source>
        <translation>Wenn Sie Ihr Hauptpasswort zurücksetzen, werden alle gespeicherten Benutzernamen und Passwörter gelöscht.</translation>
    </message>
    <message>
        <source>Do you want to proceeed?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes, Reset</source>
        <translation>Ja, zurücksetzen</translation>
    </message>
    <message>
        <source>If you share your computer with anyone, it is recommended that you use a Primary Password.</source>
        <translation>Wenn Sie Ihren Computer mit anderen teilen, wird die Verwendung eines Hauptpassworts empfohlen.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Error loading credentials. Please clear all your credentials and try again.</source>
        <translation>Fehler beim Laden der Zugangsdaten. Bitte löschen Sie alle Zugangsdaten und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>If you remove your Primary Password your credentials will not be protected in case your computer is compromised.</source>
        <translation>Wenn Sie Ihr Hauptpasswort entfernen, sind Ihre Zugangsdaten nicht mehr geschützt, falls Ihr Computer kompromittiert wird.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No Primary Password entered</source>
        <translation>Kein Hauptpasswort eingegeben</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Checking the Primary Password, please wait...</source>
        <translation>Das Hauptpasswort wird geprüft, bitte warten...</translation>
    </message>
    <message>
        <source>Protecting your saved logins, please wait...</source>
        <translation>Ihre gespeicherten Zugangsdaten werden geschützt, bitte warten...</translation>
    </message>
    <message>
        <source>The saved logins are damaged and cannot be opened. This does not mean that the Primary Password is wrong.</source>
        <translation>Die gespeicherten Zugangsdaten sind beschädigt und können nicht geöffnet werden. Das bedeutet nicht, dass das Hauptpasswort falsch ist.</translation>
    </message>
    <message>
        <source>The system&apos;s credential store did not answer or refused access, so nothing was saved. Make sure that it is running and unlocked, then try again.</source>
        <translation>Der Anmeldedatenspeicher des Systems hat nicht geantwortet oder den Zugriff verweigert, daher wurde nichts gespeichert. Stellen Sie sicher, dass er läuft und entsperrt ist, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Protect Your Primary Password</source>
        <translation>Schützen Sie Ihr Hauptpasswort</translation>
    </message>
    <message>
        <source>Your saved logins are now stored in a stronger format. Copies of the settings file written by earlier versions of the launcher (for example in backups) still reveal your Primary Password to anyone who has them. If such a copy may exist, change your Primary Password now.</source>
        <translation>Ihre gespeicherten Zugangsdaten werden jetzt in einem sichereren Format gespeichert. Kopien der Einstellungsdatei, die frühere Versionen des Launchers geschrieben haben (zum Beispiel in Sicherungen), verraten Ihr Hauptpasswort weiterhin jedem, der sie besitzt. Wenn es eine solche Kopie geben kann, ändern Sie Ihr Hauptpasswort jetzt.</translation>
    </message>
    <message>
        <source>Press F11 to leave full screen</source>
        <translation>Drücken Sie F11, um das Vollbild zu verlassen</translation>
    </message>
    <message>
        <source>Primary Password set</source>
        <translation>Hauptpasswort festgelegt</translation>
    </message>
    <message>
        <source>Primary Password changed</source>
        <translation>Hauptpasswort geändert</translation>
    </message>
    <message>
        <source>Primary Password removed</source>
        <translation>Hauptpasswort entfernt</translation>
    </message>
    <message>
        <source>Saved logins and Primary Password reset</source>
        <translation>Gespeicherte Zugangsdaten und Hauptpasswort zurückgesetzt</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stummschalten</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Bleiben</translation>
    </message>
    <message>
        <source>The game is still running. Do you really want to quit?</source>
        <translation>Das Spiel läuft noch. Möchten Sie wirklich beenden?</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>Leave the page's full screen</source>
        <translation>Vollbild der Seite verlassen</translation>
    </message>
    <message>
        <source>Reload the page (not during the game)</source>
        <translation>Seite neu laden (nicht während des Spiels)</translation>
    </message>
    <message>
        <source>Ctrl+Mouse Wheel</source>
        <translation>Strg+Mausrad</translation>
    </message>
    <message>
        <source>Zoom In or Out</source>
        <translation>Vergrößern oder verkleinern</translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Update Saved Password</source>
        <translation>Gespeichertes Passwort aktualisieren</translation>
    </message>
    <message>
        <source>You logged in as %1 with a different password than the saved one. Do you want to update the saved password?</source>
        <translation>Sie haben sich als %1 mit einem anderen Passwort als dem gespeicherten angemeldet. Möchten Sie das gespeicherte Passwort aktualisieren?</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Keep the Saved One</source>
        <translation>Gespeichertes behalten</translation>
    </message>
    <message>
        <source>Protect Your Saved Logins</source>
        <translation>Schützen Sie Ihre gespeicherten Zugangsdaten</translation>
    </message>
    <message>
        <source>This computer has no credential store, so the key that protects your saved logins is kept in the launcher&apos;s settings file. Anyone who can read your files can read your saved passwords. Set a Primary Password to protect them.</source>
        <translation>Dieser Computer hat keinen Anmeldedatenspeicher, deshalb liegt der Schlüssel, der Ihre gespeicherten Zugangsdaten schützt, in der Einstellungsdatei des Launchers. Wer Ihre Dateien lesen kann, kann auch Ihre gespeicherten Passwörter lesen. Legen Sie ein Hauptpasswort fest, um sie zu schützen.</translation>
    </message>
    <message>
        <source>No saved logins yet. The launcher offers to save a login when you log in to the game.</source>
        <translation>Noch keine gespeicherten Zugangsdaten. Der Launcher bietet an, Ihre Zugangsdaten zu speichern, wenn Sie sich im Spiel anmelden.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
    <message>
        <source>Render process normal exit</source>
        <translation>Renderprozess normal beendet</translation>
    </message>
    <message>
        <source>Render process abnormal exit</source>
        <translation>Renderprozess unerwartet beendet</translation>
    </message>
    <message>
        <source>Render process crashed</source>
        <translation>Renderprozess abgestürzt</translation>
    </message>
    <message>
        <source>Render process killed</source>
        <translation>Renderprozess zwangsweise beendet</translation>
    </message>
    <message>
        <source>Render process exited with code: </source>
        <translation>Renderprozess beendet mit Code: </translation>
    </message>
    <message>
        <source>Do you want to reload the page ?</source>
        <translation>Möchten Sie die Seite neu laden?</translation>
    </message>
    <message>
        <source>Your computer is not connected to the internet. Please check your network connection.</source>
        <translation>Ihr Computer ist nicht mit dem Internet verbunden. Bitte prüfen Sie Ihre Netzwerkverbindung.</translation>
    </message>
    <message>
        <source>The game's server could not be found. Please check your internet connection.</source>
        <translation>Der Server des Spiels wurde nicht gefunden. Bitte prüfen Sie Ihre Internetverbindung.</translation>
    </message>
    <message>
        <source>The game's server is not answering at the moment. It may be down for maintenance.</source>
        <translation>Der Server des Spiels antwortet im Moment nicht. Möglicherweise wird er gerade gewartet.</translation>
    </message>
    <message>
        <source>The game's server is taking too long to answer.</source>
        <translation>Der Server des Spiels braucht zu lange für eine Antwort.</translation>
    </message>
    <message>
        <source>%1 cannot be reached right now</source>
        <translation>%1 ist im Moment nicht erreichbar</translation>
    </message>
    <message>
        <source>The launcher keeps trying by itself; the game starts as soon as its server answers.</source>
        <translation>Der Launcher versucht es selbstständig weiter; das Spiel startet, sobald sein Server antwortet.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Copy Diagnostics</source>
        <translation>Diagnosedaten kopieren</translation>
    </message>
    <message>
        <source>The diagnostics are on the clipboard.</source>
        <translation>Die Diagnosedaten sind in der Zwischenablage.</translation>
    </message>
    <message>
        <source>Send Usage Statistics</source>
        <translation>Nutzungsstatistik senden</translation>
    </message>
    <message>
        <source>Trying again in %1 s</source>
        <translation>Neuer Versuch in %1 s</translation>
    </message>
    <message>
        <source>Trying again...</source>
        <translation>Neuer Versuch läuft...</translation>
    </message>
    <message>
        <source>Launcher version %1</source>
        <translation>Launcher-Version %1</translation>
    </message>
    <message>
        <source>Flash player: %1</source>
        <translation>Flash-Player: %1</translation>
    </message>
    <message>
        <source>Software Licences</source>
        <translation>Softwarelizenzen</translation>
    </message>
    <message>
        <source>Usage Statistics</source>
        <translation>Nutzungsstatistik</translation>
    </message>
    <message>
        <source>While usage statistics are on, the launcher sends these events to %1:</source>
        <translation>Solange die Nutzungsstatistik eingeschaltet ist, sendet der Launcher diese Ereignisse an %1:</translation>
    </message>
    <message>
        <source>Usage statistics are off: the launcher sends nothing.</source>
        <translation>Die Nutzungsstatistik ist ausgeschaltet: Der Launcher sendet nichts.</translation>
    </message>
    <message>
        <source>The user ID is the instance and user number from the installer. No name, password or page content is sent.</source>
        <translation>Die Benutzer-ID besteht aus der Instanz- und der Benutzernummer des Installationsprogramms. Namen, Passwörter und Seiteninhalte werden nicht gesendet.</translation>
    </message>
    <message>
        <source>You can turn them on or off under Settings &gt; Send Usage Statistics.</source>
        <translation>Sie können sie unter Einstellungen &gt; Nutzungsstatistik senden ein- und ausschalten.</translation>
    </message>
    <message>
        <source>This build names no analytics service, so nothing is sent.</source>
        <translation>Für diese Ausgabe ist kein Analysedienst eingetragen, daher wird nichts gesendet.</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Verlassen</translation>
    </message>
    <message>
        <source>Leave the game and go back?</source>
        <translation>Das Spiel verlassen und zurückgehen?</translation>
    </message>
    <message>
        <source>Leave the game and go forward?</source>
        <translation>Das Spiel verlassen und vorwärtsgehen?</translation>
    </message>
    <message>
        <source>Leave the game and reload it?</source>
        <translation>Das Spiel verlassen und neu laden?</translation>
    </message>
    <message>
        <source>Leave the game and go to the home page?</source>
        <translation>Das Spiel verlassen und zur Startseite gehen?</translation>
    </message>
    <message>
        <source>Leave the game and open another page?</source>
        <translation>Das Spiel verlassen und eine andere Seite öffnen?</translation>
    </message>
    <message>
        <source>Leave the game and close its tab?</source>
        <translation>Das Spiel verlassen und seinen Tab schließen?</translation>
    </message>
    <message>
        <source>Reload is off during the game. Press %1 again to reload anyway.</source>
        <translation>Neu laden ist während des Spiels aus. Drücken Sie erneut %1, um trotzdem neu zu laden.</translation>
    </message>
    <message>
        <source>Sound off</source>
        <translation>Ton aus</translation>
    </message>
    <message>
        <source>Sound on</source>
        <translation>Ton an</translation>
    </message>
    <message>
        <source>%1 (sound off)</source>
        <translation>%1 (Ton aus)</translation>
    </message>
    <message>
        <source>The game stopped.</source>
        <translation>Das Spiel wurde angehalten.</translation>
    </message>
    <message>
        <source>Version %1 is available; your system&apos;s software updates will install it.</source>
        <translation>Version %1 ist verfügbar; die Softwareaktualisierung Ihres Systems wird sie installieren.</translation>
    </message>
    <message>
        <source>Loading the game... %1 s</source>
        <translation>Das Spiel wird geladen... %1 s</translation>
    </message>
    <message>
        <source>The game has not started after %1 s.</source>
        <translation>Das Spiel ist nach %1 s noch nicht gestartet.</translation>
    </message>
    <message>
        <source>Fit Game to Window</source>
        <translation>Spiel an Fenster anpassen</translation>
    </message>
    <message>
        <source>Save the password for %1?</source>
        <translation>Das Passwort für %1 speichern?</translation>
    </message>
    <message>
        <source>Never for This Account</source>
        <translation>Nie für dieses Konto</translation>
    </message>
    <message>
        <source>Saved password</source>
        <translation>Gespeichertes Passwort</translation>
    </message>
    <message>
        <source>Never saved</source>
        <translation>Nie gespeichert</translation>
    </message>
</context>
</TS>
