<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>LauncherWindow</name>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Go back in history</source>
        <translation>Revenir en arrière dans l&apos;historique</translation>
    </message>
    <message>
        <source>Go forward in history</source>
        <translation>Avancer dans l&apos;historique</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>An update is available. Please update the application before proceeding.</source>
        <translation>Une mise à jour est disponible. Veuillez mettre l&apos;application à jour avant de continuer.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>View Saved Logins</source>
        <translation>Afficher les identifiants enregistrés</translation>
    </message>
    <message>
        <source>My Credentials</source>
        <translation>Mes identifiants</translation>
    </message>
    <message>
        <source>Manage Saved Passwords</source>
        <translation>Gérer les mots de passe enregistrés</translation>
    </message>
    <message>
        <source>Delete Saved Passwords</source>
        <translation>Supprimer les mots de passe enregistrés</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all saved passwords?</source>
        <translation>Voulez-vous vraiment supprimer tous les mots de passe enregistrés ?</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Êtes-vous sûr ?</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>Enregistrer le mot de passe</translation>
    </message>
    <message>
        <source>Do you want to save the password for this user?</source>
        <translation>Voulez-vous enregistrer le mot de passe de cet utilisateur ?</translation>
    </message>
    <message>
        <source>You can change your decision from the Password Manager under file menu</source>
        <translation>Vous pouvez modifier votre choix dans le gestionnaire de mots de passe du menu Fichier</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nom d&apos;utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Set Primary Password</source>
        <translation>Définir le mot de passe principal</translation>
    </message>
    <message>
        <source>Set a Primary Password to protect your credentials on this computer.</source>
        <translation>Définissez un mot de passe principal pour protéger vos identifiants sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Définir</translation>
    </message>
    <message>
        <source>New Primary Password</source>
        <translation>Nouveau mot de passe principal</translation>
    </message>
    <message>
        <source>Confirm Primary Password</source>
        <translation>Confirmer le mot de passe principal</translation>
    </message>
    <message>
        <source>Primary Passwords entered do not match</source>
        <translation>Les mots de passe principaux saisis ne correspondent pas</translation>
    </message>
    <message>
        <source>Password Required</source>
        <translation>Mot de passe requis</translation>
    </message>
    <message>
        <source>Please enter your Primary Password</source>
        <translation>Veuillez saisir votre mot de passe principal</translation>
    </message>
    <message>
        <source>Forgot Primary Password?</source>
        <translation>Mot de passe principal oublié ?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Enter Primary Password</source>
        <translation>Saisir le mot de passe principal</translation>
    </message>
    <message>
        <source>Incorrect Primary Password entered</source>
        <translation>Le mot de passe principal saisi est incorrect</translation>
    </message>
    <message>
        <source>Forgot Primary Password</source>
        <translation>Mot de passe principal oublié</translation>
    </message>
    <message>
        <source>You can reset the Primary Password.</source>
        <translation>Vous pouvez réinitialiser le mot de passe principal.</translation>
    </message>
    <message>
        <source>Remember My Credentials</source>
        <translation>Mémoriser mes identifiants</translation>
    </message>
    <message>
        <source>We can save usernames and passwords that you use to access the game.</source>
        <translation>Nous pouvons enregistrer les noms d&apos;utilisateur et mots de passe que vous utilisez pour accéder au jeu.</translation>
    </message>
    <message>
        <source>Continue without Primary Password</source>
        <translation>Continuer sans mot de passe principal</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Accueil</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Paramètres</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Mots de passe</translation>
    </message>
    <message>
        <source>Clear Cache</source>
        <translation>Vider le cache</translation>
    </message>
    <message>
        <source>Cache is cleared</source>
        <translation>Le cache a été vidé</translation>
    </message>
    <message>
        <source>Reload current page</source>
        <translation>Recharger la page actuelle</translation>
    </message>
    <message>
        <source>If you share your computer with anyone, it is recommended that you use a primary password.</source>
        <translation>Si vous partagez votre ordinateur, nous vous recommandons d&apos;utiliser un mot de passe principal.</translation>
    </message>
    <message>
        <source>Manage Primary Password</source>
        <translation>Gérer le mot de passe principal</translation>
    </message>
    <message>
        <source>Add Credentials</source>
        <translation>Ajouter des identifiants</translation>
    </message>
    <message>
        <source>Primary Password</source>
        <translation>Mot de passe principal</translation>
    </message>
    <message>
        <source>Remove Primary Password</source>
        <translation>Supprimer le mot de passe principal</translation>
    </message>
    <message>
        <source>Change Primary Password</source>
        <translation>Modifier le mot de passe principal</translation>
    </message>
    <message>
        <source>Yes, Remove it</source>
        <translation>Oui, le supprimer</translation>
    </message>
    <message>
        <source>Resetting your Primary Password will remove all of your saved usernames and passwords.</source>
        <translation>La réinitialisation de votre mot de passe principal supprimera tous vos noms d&apos;utilisateur et mots de passe enregistrés.</translation>
    </message>
    <message>
        <source>Do you want to proceeed?</source>
        <translation>Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Yes, Reset</source>
        <translation>Oui, réinitialiser</translation>
    </message>
    <message>
        <source>If you share your computer with anyone, it is recommended that you use a Primary Password.</source>
        <translation>Si vous partagez votre ordinateur, nous vous recommandons d&apos;utiliser un Mot de passe principal.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Error loading credentials. Please clear all your credentials and try again.</source>
        <translation>Erreur lors du chargement des identifiants. Veuillez effacer tous vos identifiants et réessayer.</translation>
    </message>
    <message>
        <source>If you remove your Primary Password your credentials will not be protected in case your computer is compromised.</source>
        <translation>Si vous supprimez votre mot de passe principal, vos identifiants ne seront plus protégés si votre ordinateur est compromis.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>No Primary Password entered</source>
        <translation>Aucun mot de passe principal saisi</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recharger</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Checking the Primary Password, please wait...</source>
        <translation>Vérification du mot de passe principal, veuillez patienter...</translation>
    </message>
    <message>
        <source>Protecting your saved logins, please wait...</source>
        <translation>Protection de vos identifiants enregistrés, veuillez patienter...</translation>
    </message>
    <message>
        <source>The saved logins are damaged and cannot be opened. This does not mean that the Primary Password is wrong.</source>
        <translation>Les identifiants enregistrés sont endommagés et ne peuvent pas être ouverts. Cela ne signifie pas que le mot de passe principal est incorrect.</translation>
    </message>
    <message>
        <source>The system&apos;s credential store did not answer or refused access, so nothing was saved. Make sure that it is running and unlocked, then try again.</source>
        <translation>Le gestionnaire d&apos;identifiants du système n&apos;a pas répondu ou a refusé l&apos;accès : rien n&apos;a été enregistré. Vérifiez qu&apos;il est en cours d&apos;exécution et déverrouillé, puis réessayez.</translation>
    </message>
    <message>
        <source>Protect Your Primary Password</source>
        <translation>Protégez votre mot de passe principal</translation>
    </message>
    <message>
        <source>Your saved logins are now stored in a stronger format. Copies of the settings file written by earlier versions of the launcher (for example in backups) still reveal your Primary Password to anyone who has them. If such a copy may exist, change your Primary Password now.</source>
        <translation>Vos identifiants enregistrés sont désormais conservés dans un format plus sûr. Les copies du fichier de paramètres écrites par des versions antérieures du lanceur (par exemple dans des sauvegardes) révèlent toujours votre mot de passe principal à quiconque les possède. Si une telle copie peut exister, modifiez votre mot de passe principal maintenant.</translation>
    </message>
    <message>
        <source>Press F11 to leave full screen</source>
        <translation>Appuyez sur F11 pour quitter le plein écran</translation>
    </message>
    <message>
        <source>Primary Password set</source>
        <translation>Mot de passe principal défini</translation>
    </message>
    <message>
        <source>Primary Password changed</source>
        <translation>Mot de passe principal modifié</translation>
    </message>
    <message>
        <source>Primary Password removed</source>
        <translation>Mot de passe principal supprimé</translation>
    </message>
    <message>
        <source>Saved logins and Primary Password reset</source>
        <translation>Identifiants enregistrés et mot de passe principal réinitialisés</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Couper le son</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Rester</translation>
    </message>
    <message>
        <source>The game is still running. Do you really want to quit?</source>
        <translation>La partie est toujours en cours. Voulez-vous vraiment quitter ?</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>Leave the page's full screen</source>
        <translation>Quitter le plein écran de la page</translation>
    </message>
    <message>
        <source>Reload the page (not during the game)</source>
        <translation>Recharger la page (pas pendant la partie)</translation>
    </message>
    <message>
        <source>Ctrl+Mouse Wheel</source>
        <translation>Ctrl+molette de la souris</translation>
    </message>
    <message>
        <source>Zoom In or Out</source>
        <translation>Zoom avant ou arrière</translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Update Saved Password</source>
        <translation>Mettre à jour le mot de passe enregistré</translation>
    </message>
    <message>
        <source>You logged in as %1 with a different password than the saved one. Do you want to update the saved password?</source>
        <translation>Vous vous êtes connecté en tant que %1 avec un autre mot de passe que celui enregistré. Voulez-vous mettre à jour le mot de passe enregistré ?</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Keep the Saved One</source>
        <translation>Conserver l&apos;ancien</translation>
    </message>
    <message>
        <source>Protect Your Saved Logins</source>
        <translation>Protégez vos identifiants enregistrés</translation>
    </message>
    <message>
        <source>This computer has no credential store, so the key that protects your saved logins is kept in the launcher&apos;s settings file. Anyone who can read your files can read your saved passwords. Set a Primary Password to protect them.</source>
        <translation>Cet ordinateur n&apos;a pas de gestionnaire d&apos;identifiants : la clé qui protège vos identifiants enregistrés est donc conservée dans le fichier de paramètres du lanceur. Toute personne qui peut lire vos fichiers peut lire vos mots de passe enregistrés. Définissez un mot de passe principal pour les protéger.</translation>
    </message>
    <message>
        <source>No saved logins yet. The launcher offers to save a login when you log in to the game.</source>
        <translation>Aucun identifiant enregistré pour l&apos;instant. Le lanceur propose d&apos;enregistrer vos identifiants lorsque vous vous connectez au jeu.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>Render process normal exit</source>
        <translation>Arrêt normal du processus de rendu</translation>
    </message>
    <message>
        <source>Render process abnormal exit</source>
        <translation>Arrêt anormal du processus de rendu</translation>
    </message>
    <message>
        <source>Render process crashed</source>
        <translation>Le processus de rendu a planté</translation>
    </message>
    <message>
        <source>Render process killed</source>
        <translation>Le processus de rendu a été arrêté de force</translation>
    </message>
    <message>
        <source>Render process exited with code: </source>
        <translation>Le processus de rendu s&apos;est terminé avec le code : </translation>
    </message>
    <message>
        <source>Do you want to reload the page ?</source>
        <translation>Voulez-vous recharger la page ?</translation>
    </message>
    <message>
        <source>Your computer is not connected to the internet. Please check your network connection.</source>
        <translation>Votre ordinateur n'est pas connecté à Internet. Veuillez vérifier votre connexion réseau.</translation>
    </message>
    <message>
        <source>The game's server could not be found. Please check your internet connection.</source>
        <translation>Le serveur du jeu est introuvable. Veuillez vérifier votre connexion Internet.</translation>
    </message>
    <message>
        <source>The game's server is not answering at the moment. It may be down for maintenance.</source>
        <translation>Le serveur du jeu ne répond pas pour le moment. Il est peut-être en maintenance.</translation>
    </message>
    <message>
        <source>The game's server is taking too long to answer.</source>
        <translation>Le serveur du jeu met trop de temps à répondre.</translation>
    </message>
    <message>
        <source>%1 cannot be reached right now</source>
        <translation>%1 est injoignable pour le moment</translation>
    </message>
    <message>
        <source>The launcher keeps trying by itself; the game starts as soon as its server answers.</source>
        <translation>Le launcher réessaie de lui-même ; le jeu démarre dès que son serveur répond.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>Taille réelle</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Copy Diagnostics</source>
        <translation>Copier les diagnostics</translation>
    </message>
    <message>
        <source>The diagnostics are on the clipboard.</source>
        <translation>Les diagnostics sont dans le presse-papiers.</translation>
    </message>
    <message>
        <source>Send Usage Statistics</source>
        <translation>Envoyer les statistiques d&apos;utilisation</translation>
    </message>
    <message>
        <source>Trying again in %1 s</source>
        <translation>Nouvel essai dans %1 s</translation>
    </message>
    <message>
        <source>Trying again...</source>
        <translation>Nouvel essai en cours...</translation>
    </message>
    <message>
        <source>Launcher version %1</source>
        <translation>Version du launcher : %1</translation>
    </message>
    <message>
        <source>Flash player: %1</source>
        <translation>Lecteur Flash : %1</translation>
    </message>
    <message>
        <source>Software Licences</source>
        <translation>Licences des logiciels</translation>
    </message>
    <message>
        <source>Usage Statistics</source>
        <translation>Statistiques d&apos;utilisation</translation>
    </message>
    <message>
        <source>While usage statistics are on, the launcher sends these events to %1:</source>
        <translation>Tant que les statistiques d&apos;utilisation sont activées, le launcher envoie ces événements à %1 :</translation>
    </message>
    <message>
        <source>Usage statistics are off: the launcher sends nothing.</source>
        <translation>Les statistiques d&apos;utilisation sont désactivées : le launcher n&apos;envoie rien.</translation>
    </message>
    <message>
        <source>The user ID is the instance and user number from the installer. No name, password or page content is sent.</source>
        <translation>L&apos;identifiant utilisateur se compose des numéros d&apos;instance et d&apos;utilisateur du programme d&apos;installation. Aucun nom, mot de passe ni contenu de page n&apos;est envoyé.</translation>
    </message>
    <message>
        <source>You can turn them on or off under Settings &gt; Send Usage Statistics.</source>
        <translation>Vous pouvez les activer ou les désactiver dans Paramètres &gt; Envoyer les statistiques d&apos;utilisation.</translation>
    </message>
    <message>
        <source>This build names no analytics service, so nothing is sent.</source>
        <translation>Aucun service d&apos;analyse n&apos;est indiqué pour cette version : rien n&apos;est envoyé.</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Sortir</translation>
    </message>
    <message>
        <source>Leave the game and go back?</source>
        <translation>Quitter le jeu et revenir en arrière ?</translation>
    </message>
    <message>
        <source>Leave the game and go forward?</source>
        <translation>Quitter le jeu et avancer ?</translation>
    </message>
    <message>
        <source>Leave the game and reload it?</source>
        <translation>Quitter le jeu et le recharger ?</translation>
    </message>
    <message>
        <source>Leave the game and go to the home page?</source>
        <translation>Quitter le jeu et aller à la page d&apos;accueil ?</translation>
    </message>
    <message>
        <source>Leave the game and open another page?</source>
        <translation>Quitter le jeu et ouvrir une autre page ?</translation>
    </message>
    <message>
        <source>Leave the game and close its tab?</source>
        <translation>Quitter le jeu et fermer son onglet ?</translation>
    </message>
    <message>
        <source>Reload is off during the game. Press %1 again to reload anyway.</source>
        <translation>Le rechargement est désactivé pendant le jeu. Appuyez de nouveau sur %1 pour recharger quand même.</translation>
    </message>
    <message>
        <source>Sound off</source>
        <translation>Son coupé</translation>
    </message>
    <message>
        <source>Sound on</source>
        <translation>Son activé</translation>
    </message>
    <message>
        <source>%1 (sound off)</source>
        <translation>%1 (son coupé)</translation>
    </message>
    <message>
        <source>The game stopped.</source>
        <translation>Le jeu s&apos;est arrêté.</translation>
    </message>
    <message>
        <source>Version %1 is available; your system&apos;s software updates will install it.</source>
        <translation>La version %1 est disponible ; les mises à jour logicielles de votre système l&apos;installeront.</translation>
    </message>
    <message>
        <source>Loading the game... %1 s</source>
        <translation>Chargement du jeu... %1 s</translation>
    </message>
    <message>
        <source>The game has not started after %1 s.</source>
        <translation>Le jeu n&apos;a pas démarré après %1 s.</translation>
    </message>
    <message>
        <source>Fit Game to Window</source>
        <translation>Adapter le jeu à la fenêtre</translation>
    </message>
    <message>
        <source>Save the password for %1?</source>
        <translation>Enregistrer le mot de passe de %1 ?</translation>
    </message>
    <message>
        <source>Never for This Account</source>
        <translation>Jamais pour ce compte</translation>
    </message>
    <message>
        <source>Saved password</source>
        <translation>Mot de passe enregistré</translation>
    </message>
    <message>
        <source>Never saved</source>
        <translation>Jamais enregistré</translation>
    </message>
</context>
</TS>
