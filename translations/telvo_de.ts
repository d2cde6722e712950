<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>About Telvo</source>
        <translation>Über Telvo</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Built on %1</source>
        <translation>Erstellt am %1</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>Can&apos;t load message %1:%2</source>
        <translation>Meldung %1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>Code for support: %1</source>
        <translation>Code für den Support: %1</translation>
    </message>
</context>
<context>
    <name>AutoOpenPage</name>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Only on mode change</source>
        <translation>Nur bei Statuswechsel</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>Immer</translation>
    </message>
    <message>
        <source>Urgent Messages</source>
        <translation>Dringende Nachrichten</translation>
    </message>
    <message>
        <source>Change tasklist icon</source>
        <translation>Symbol in der Taskleiste ändern</translation>
    </message>
    <message>
        <source>Change Window title</source>
        <translation>Fenstertitel ändern</translation>
    </message>
    <message>
        <source>Enable auto-open</source>
        <translation>Automatisch öffnen</translation>
    </message>
    <message>
        <source>Show desktop notifications</source>
        <translation>Desktop-Benachrichtigungen anzeigen</translation>
    </message>
    <message>
        <source>Show the message text</source>
        <translation>Nachrichtentext anzeigen</translation>
    </message>
    <message>
        <source>Silent in DND and Occupied modes</source>
        <translation>Stumm bei „Nicht stören“ und „Beschäftigt“</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Desktop-Benachrichtigungen</translation>
    </message>
</context>
<context>
    <name>AwayPage</name>
    <message>
        <source>Mode:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Change to:</source>
        <translation>Wechseln zu:</translation>
    </message>
    <message>
        <source>Enabled modes</source>
        <translation>Aktiv bei Status</translation>
    </message>
    <message>
        <source>Away messages</source>
        <translation>Abwesenheitsnachrichten</translation>
    </message>
    <message>
        <source>On system lock-up</source>
        <translation>Beim Sperren des Systems</translation>
    </message>
    <message>
        <source>Away after</source>
        <translation>Abwesend nach</translation>
    </message>
    <message>
        <source>N/A after</source>
        <translation>Nicht verfügbar nach</translation>
    </message>
    <message>
        <source>minutes (0 never)</source>
        <translation>Minuten (0: nie)</translation>
    </message>
    <message>
        <source>When the desktop is idle</source>
        <translation>Bei Untätigkeit am Desktop</translation>
    </message>
</context>
<context>
    <name>AwayWindow</name>
    <message>
        <source>User is unavailable (%1)</source>
        <translation>Kontakt ist nicht erreichbar (%1)</translation>
    </message>
    <message>
        <source>User is Currently not available</source>
        <translation>Kontakt ist gerade nicht erreichbar</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Nick:</translation>
    </message>
    <message>
        <source>Don&apos;t show for this user</source>
        <translation>Für diesen Kontakt nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
</context>
<context>
    <name>ChatStrings</name>
    <message>
        <source>Chat.Chat system configuration</source>
        <comment>9000</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Chat.Einstellungen für den Chat</translation>
    </message>
    <message>
        <source>Go top when line received</source>
        <comment>9001</comment>
        <extracomment>chat options page; 9002 and 9003 stand around a number field</extracomment>
        <translation>Bei neuer Zeile in den Vordergrund</translation>
    </message>
    <message>
        <source>Hide window if inactive for more than</source>
        <comment>9002</comment>
        <extracomment>chat options page; 9002 and 9003 stand around a number field</extracomment>
        <translation>Fenster ausblenden nach Untätigkeit von mehr als</translation>
    </message>
    <message>
        <source>minutes (0 to disable)</source>
        <comment>9003</comment>
        <extracomment>chat options page; 9002 and 9003 stand around a number field</extracomment>
        <translation>Minuten (0: nie)</translation>
    </message>
    <message>
        <source>Sending file to %s (ICQ# %d)</source>
        <comment>9100</comment>
        <extracomment>file transfer window title; %s is the nick, %d the ICQ number</extracomment>
        <translation>Datei wird an %s gesendet (ICQ# %d)</translation>
    </message>
    <message>
        <source>Receiving file from %s (ICQ# %d)</source>
        <comment>9101</comment>
        <extracomment>file transfer window title; %s is the nick, %d the ICQ number</extracomment>
        <translation>Datei wird von %s empfangen (ICQ# %d)</translation>
    </message>
    <message>
        <source>File already exists</source>
        <comment>9102</comment>
        <extracomment>title of the existing-file dialog</extracomment>
        <translation>Datei existiert bereits</translation>
    </message>
</context>
<context>
    <name>ChatWindow</name>
    <message>
        <source>Chat Window</source>
        <translation>Chatfenster</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>Anonym</translation>
    </message>
    <message>
        <source>Show the peer&apos;s lines in my colours</source>
        <translation>Zeilen des Gegenübers in meinen Farben zeigen</translation>
    </message>
    <message>
        <source>Your line</source>
        <translation>Ihre Zeile</translation>
    </message>
</context>
<context>
    <name>ConnectionLine</name>
    <message>
        <source>Connecting…</source>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>Lost (%1 s)</source>
        <translation>Getrennt (%1 s)</translation>
    </message>
    <message>
        <source>Lost</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Busy (%1 s)</source>
        <translation>Server ausgelastet (%1 s)</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Abgewiesen</translation>
    </message>
    <message>
        <source>Not answering</source>
        <translation>Keine Antwort</translation>
    </message>
</context>
<context>
    <name>ContactFilter</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
</context>
<context>
    <name>ContactList</name>
    <message>
        <source>Contacts</source>
        <translation>Kontakte</translation>
    </message>
    <message>
        <source>awaiting authorization</source>
        <translation>wartet auf Autorisierung</translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n ungelesen</numerusform>
            <numerusform>%n ungelesen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Conversation</name>
    <message>
        <source>sent directly</source>
        <translation>direkt gesendet</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Chat invitation</source>
        <translation>Chat-Einladung</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Authorization request</source>
        <translation>Autorisierungsanfrage</translation>
    </message>
    <message>
        <source>Authorization refused</source>
        <translation>Autorisierung abgelehnt</translation>
    </message>
    <message>
        <source>Authorization granted</source>
        <translation>Autorisierung erteilt</translation>
    </message>
    <message>
        <source>You were added</source>
        <translation>Sie wurden hinzugefügt</translation>
    </message>
    <message>
        <source>Web pager</source>
        <translation>Web-Pager</translation>
    </message>
    <message>
        <source>E-mail express</source>
        <translation>E-Mail-Express</translation>
    </message>
    <message>
        <source>Not delivered</source>
        <translation>Nicht zugestellt</translation>
    </message>
</context>
<context>
    <name>CoreStrings</name>
    <message>
        <source>Not connected to ICQ Network</source>
        <comment>1</comment>
        <extracomment>alert box text</extracomment>
        <translation>Nicht mit dem ICQ-Netz verbunden</translation>
    </message>
    <message>
        <source>Can&apos;t load contact list</source>
        <comment>2</comment>
        <extracomment>alert box text</extracomment>
        <translation>Kontaktliste kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Can&apos;t deliver direct message, try thru server</source>
        <comment>3</comment>
        <extracomment>alert box text</extracomment>
        <translation>Direkte Nachricht nicht zustellbar, bitte über den Server senden</translation>
    </message>
    <message>
        <source>Invalid search</source>
        <comment>4</comment>
        <extracomment>alert box text</extracomment>
        <translation>Ungültige Suche</translation>
    </message>
    <message>
        <source>Graphic interface was busy, can&apos;t update info</source>
        <comment>5</comment>
        <extracomment>alert box text</extracomment>
        <translation>Die Oberfläche war beschäftigt, die Angaben wurden nicht aktualisiert</translation>
    </message>
    <message>
        <source>Can&apos;t find contact list file, created a new one</source>
        <comment>6</comment>
        <extracomment>alert box text</extracomment>
        <translation>Kontaktlistendatei nicht gefunden, eine neue wurde angelegt</translation>
    </message>
    <message>
        <source>User&apos;s information saved on server</source>
        <comment>7</comment>
        <extracomment>alert box text</extracomment>
        <translation>Ihre Angaben wurden auf dem Server gespeichert</translation>
    </message>
    <message>
        <source>Can&apos;t update user&apos;s information on server</source>
        <comment>8</comment>
        <extracomment>alert box text</extracomment>
        <translation>Ihre Angaben können auf dem Server nicht aktualisiert werden</translation>
    </message>
    <message>
        <source>Authorization mode changed on server</source>
        <comment>9</comment>
        <extracomment>alert box text</extracomment>
        <translation>Autorisierungsmodus auf dem Server geändert</translation>
    </message>
    <message>
        <source>Can&apos;t change authorization mode on server</source>
        <comment>10</comment>
        <extracomment>alert box text</extracomment>
        <translation>Autorisierungsmodus kann auf dem Server nicht geändert werden</translation>
    </message>
    <message>
        <source>Can&apos;t find server&apos;s name, using default</source>
        <comment>11</comment>
        <extracomment>alert box text</extracomment>
        <translation>Servername nicht gefunden, der Standardserver wird verwendet</translation>
    </message>
    <message>
        <source>Timeout in chat session initialization</source>
        <comment>12</comment>
        <extracomment>alert box text</extracomment>
        <translation>Zeitüberschreitung beim Aufbau des Chats</translation>
    </message>
    <message>
        <source>Can&apos;t load DCPLUS.DLL, translation disabled</source>
        <comment>13</comment>
        <extracomment>alert box text</extracomment>
        <translation>DCPLUS.DLL kann nicht geladen werden, Umkodierung abgeschaltet</translation>
    </message>
    <message>
        <source>Message too long to send thru server</source>
        <comment>14</comment>
        <extracomment>alert box text</extracomment>
        <translation>Nachricht zu lang für den Versand über den Server</translation>
    </message>
    <message>
        <source>Telvo Main settings for %s (ICQ# %d)</source>
        <comment>50</comment>
        <extracomment>title of the options notebook: nick and ICQ number</extracomment>
        <translation>Telvo-Einstellungen für %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Read Next</source>
        <comment>107</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Nächste lesen</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>108</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Add to list</source>
        <comment>109</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Refuse</source>
        <comment>110</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>Authorize</source>
        <comment>111</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Autorisieren</translation>
    </message>
    <message>
        <source>Send thru server</source>
        <comment>112</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Über Server senden</translation>
    </message>
    <message>
        <source>Send</source>
        <comment>113</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Reply</source>
        <comment>114</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Create object</source>
        <comment>115</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Verknüpfung anlegen</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>116</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Authorize me</source>
        <comment>117</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Autorisierung erbitten</translation>
    </message>
    <message>
        <source>Accept</source>
        <comment>128</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Annehmen</translation>
    </message>
    <message>
        <source>Reject</source>
        <comment>129</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Abweisen</translation>
    </message>
    <message>
        <source>Select file</source>
        <comment>131</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Datei wählen</translation>
    </message>
    <message>
        <source>Nick:</source>
        <comment>373</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Nick:</translation>
    </message>
    <message>
        <source>ICQ#</source>
        <comment>374</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>ICQ#</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <comment>375</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Date:</source>
        <comment>376</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Time:</source>
        <comment>377</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Uhrzeit:</translation>
    </message>
    <message>
        <source>Name:</source>
        <comment>378</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Telvo</source>
        <comment>900</comment>
        <extracomment>About box</extracomment>
        <translation>Telvo</translation>
    </message>
    <message>
        <source>An instant messenger for the ICQ network</source>
        <comment>901</comment>
        <extracomment>About box</extracomment>
        <translation>Ein Instant Messenger für das ICQ-Netz</translation>
    </message>
    <message>
        <source>Online</source>
        <comment>1005</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Online</translation>
    </message>
    <message>
        <source>Away</source>
        <comment>1006</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Abwesend</translation>
    </message>
    <message>
        <source>Offline</source>
        <comment>1007</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Busy</source>
        <comment>1012</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>Free for Chat</source>
        <comment>1013</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Gesprächsbereit</translation>
    </message>
    <message>
        <source>Invisible</source>
        <comment>1014</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Unsichtbar</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>1040</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>DND</source>
        <comment>1042</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Nicht stören</translation>
    </message>
    <message>
        <source>User disconnected</source>
        <comment>1200</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>Der Kontakt hat die Verbindung getrennt</translation>
    </message>
    <message>
        <source>%s enters the chat</source>
        <comment>1201</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>%s betritt den Chat</translation>
    </message>
    <message>
        <source>Warning: Bad handshake received from %s</source>
        <comment>1202</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>Warnung: fehlerhafter Verbindungsaufbau von %s</translation>
    </message>
    <message>
        <source>Warning: Error receiving handshake from %s</source>
        <comment>1203</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>Warnung: Fehler beim Verbindungsaufbau von %s</translation>
    </message>
    <message>
        <source>Select background</source>
        <comment>1204</comment>
        <extracomment>title of the chat colour selection</extracomment>
        <translation>Hintergrund wählen</translation>
    </message>
    <message>
        <source>Select foreground</source>
        <comment>1205</comment>
        <extracomment>title of the chat colour selection</extracomment>
        <translation>Schriftfarbe wählen</translation>
    </message>
    <message>
        <source>Connecting</source>
        <comment>3003</comment>
        <extracomment>status button while connecting</extracomment>
        <translation>Verbinde</translation>
    </message>
    <message>
        <source>Reply to %s</source>
        <comment>6000</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Antwort an %s</translation>
    </message>
    <message>
        <source>Chat Request to %s</source>
        <comment>6001</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Chat-Anfrage an %s</translation>
    </message>
    <message>
        <source>Message to %s</source>
        <comment>6002</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Nachricht an %s</translation>
    </message>
    <message>
        <source>Message from %s</source>
        <comment>6003</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Nachricht von %s</translation>
    </message>
    <message>
        <source>URL from %s</source>
        <comment>6004</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>URL von %s</translation>
    </message>
    <message>
        <source>Send URL to %s</source>
        <comment>6005</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>URL an %s senden</translation>
    </message>
    <message>
        <source>Chat Request from %s</source>
        <comment>6006</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Chat-Anfrage von %s</translation>
    </message>
    <message>
        <source>Authorization Request from %s</source>
        <comment>6007</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Autorisierungsanfrage von %s</translation>
    </message>
    <message>
        <source>Authorization refused by %s</source>
        <comment>6008</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Autorisierung von %s abgelehnt</translation>
    </message>
    <message>
        <source>You were added by %s</source>
        <comment>6009</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>%s hat Sie hinzugefügt</translation>
    </message>
    <message>
        <source>You were authorized by %s</source>
        <comment>6010</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>%s hat Sie autorisiert</translation>
    </message>
    <message>
        <source>WWPager Message</source>
        <comment>6011</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>WWPager-Nachricht</translation>
    </message>
    <message>
        <source>E-Mail Express</source>
        <comment>6012</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>E-Mail Express</translation>
    </message>
    <message>
        <source>File from %s</source>
        <comment>6013</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Datei von %s</translation>
    </message>
    <message>
        <source>File to %s</source>
        <comment>6014</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Datei an %s</translation>
    </message>
    <message>
        <source>Auto-accepted file from %s</source>
        <comment>6015</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Automatisch angenommene Datei von %s</translation>
    </message>
    <message>
        <source>You were added!</source>
        <comment>6032</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Sie wurden hinzugefügt!</translation>
    </message>
    <message>
        <source>To</source>
        <comment>6033</comment>
        <extracomment>label in the message window</extracomment>
        <translation>An</translation>
    </message>
    <message>
        <source>From</source>
        <comment>6034</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Von</translation>
    </message>
    <message>
        <source>Action</source>
        <comment>6035</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Response Action</source>
        <comment>6036</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>Authorization ok!</source>
        <comment>6037</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Autorisierung erteilt!</translation>
    </message>
    <message>
        <source>Unknown message from %s (%04x)</source>
        <comment>6038</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Unbekannte Nachricht von %s (%04x)</translation>
    </message>
    <message>
        <source>IP:</source>
        <comment>6039</comment>
        <extracomment>label in the message window</extracomment>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <comment>6049</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Real name:</source>
        <comment>6050</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Name:</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>6051</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>bytes</source>
        <comment>6052</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Select file to send</source>
        <comment>6053</comment>
        <extracomment>title of the file selection dialog of the message window</extracomment>
        <translation>Datei zum Senden wählen</translation>
    </message>
    <message>
        <source> (Urgent)</source>
        <comment>6054</comment>
        <extracomment>added to a message window title for an urgent message</extracomment>
        <translation> (dringend)</translation>
    </message>
    <message>
        <source>File %d/%d</source>
        <comment>6055</comment>
        <extracomment>group title in the existing-file dialog: file number of count</extracomment>
        <translation>Datei %d/%d</translation>
    </message>
    <message>
        <source>Request refused by %s</source>
        <comment>6101</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>Anfrage von %s abgelehnt</translation>
    </message>
    <message>
        <source>%s is away</source>
        <comment>6104</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s ist abwesend</translation>
    </message>
    <message>
        <source>%s is busy</source>
        <comment>6109</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s ist beschäftigt</translation>
    </message>
    <message>
        <source>%s is in DND mode</source>
        <comment>6110</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s möchte nicht gestört werden</translation>
    </message>
    <message>
        <source>%s is not available</source>
        <comment>6114</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s ist nicht verfügbar</translation>
    </message>
    <message>
        <source>Delete user %d</source>
        <comment>6115</comment>
        <extracomment>title of the question before removing a contact</extracomment>
        <translation>Kontakt %d löschen</translation>
    </message>
    <message>
        <source>Remove user %s from contact list?</source>
        <comment>6116</comment>
        <extracomment>question before removing a contact</extracomment>
        <translation>Kontakt %s aus der Kontaktliste entfernen?</translation>
    </message>
    <message>
        <source>New release detected.Please, verify your configuration</source>
        <comment>6117</comment>
        <extracomment>message box: caption, full stop, text</extracomment>
        <translation>Neue Version erkannt.Bitte prüfen Sie Ihre Einstellungen</translation>
    </message>
    <message>
        <source>0.No codepage translation</source>
        <comment>6200</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>0.Keine Umkodierung</translation>
    </message>
    <message>
        <source>437.US-Ascii</source>
        <comment>6201</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>437.US-ASCII</translation>
    </message>
    <message>
        <source>1004.ISO 8859-1 (Latin1)</source>
        <comment>6202</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1004.ISO 8859-1 (Latin-1)</translation>
    </message>
    <message>
        <source>1250.ISO 8859-2 (Latin2/PN)</source>
        <comment>6203</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1250.ISO 8859-2 (Latin-2/PN)</translation>
    </message>
    <message>
        <source>915.ISO 8859-5 (Cyrillic)</source>
        <comment>6204</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>915.ISO 8859-5 (Kyrillisch)</translation>
    </message>
    <message>
        <source>866.Russia (866)</source>
        <comment>6205</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>866.Russisch (866)</translation>
    </message>
    <message>
        <source>855.Cyrillic (855)</source>
        <comment>6206</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>855.Kyrillisch (855)</translation>
    </message>
    <message>
        <source>1251.Cyrillic Windows (1251)</source>
        <comment>6207</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1251.Kyrillisch Windows (1251)</translation>
    </message>
    <message>
        <source>878.Russia - Internet (KOI8)</source>
        <comment>6208</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>878.Russisch – Internet (KOI8)</translation>
    </message>
    <message>
        <source>1283.Apple Cyrillic</source>
        <comment>6209</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1283.Kyrillisch Apple</translation>
    </message>
    <message>
        <source>1025.Cyrillic - EBCDIC</source>
        <comment>6210</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1025.Kyrillisch – EBCDIC</translation>
    </message>
    <message>
        <source>Initializing</source>
        <comment>6270</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Initialisierung</translation>
    </message>
    <message>
        <source>Connecting</source>
        <comment>6271</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Verbinde</translation>
    </message>
    <message>
        <source>Handshake</source>
        <comment>6272</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Verbindungsaufbau</translation>
    </message>
    <message>
        <source>Sending</source>
        <comment>6273</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Sende</translation>
    </message>
    <message>
        <source>Receiving</source>
        <comment>6274</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Empfange</translation>
    </message>
    <message>
        <source>Timeout</source>
        <comment>6277</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Received</source>
        <comment>6278</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>Sent</source>
        <comment>6279</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Failed</source>
        <comment>6280</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>6281</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>6282</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Warten</translation>
    </message>
    <message>
        <source>Terminated</source>
        <comment>6283</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>0 Files</source>
        <comment>6284</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>0 Dateien</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>6285</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Warten</translation>
    </message>
    <message>
        <source>S0010.System startup</source>
        <comment>6300</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0010.Programmstart</translation>
    </message>
    <message>
        <source>S0001.System online</source>
        <comment>6301</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0001.Online gegangen</translation>
    </message>
    <message>
        <source>S0002.System offline</source>
        <comment>6302</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0002.Offline gegangen</translation>
    </message>
    <message>
        <source>U0001.User online</source>
        <comment>6303</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0001.Kontakt online</translation>
    </message>
    <message>
        <source>U0002.User offline</source>
        <comment>6304</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0002.Kontakt offline</translation>
    </message>
    <message>
        <source>s0001.System message</source>
        <comment>6305</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0001.Systemnachricht</translation>
    </message>
    <message>
        <source>s0004.System URL</source>
        <comment>6306</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0004.System-URL</translation>
    </message>
    <message>
        <source>s0013.Web pager</source>
        <comment>6307</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0013.Web-Pager</translation>
    </message>
    <message>
        <source>u0001.User message</source>
        <comment>6308</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u0001.Nachricht eines Kontakts</translation>
    </message>
    <message>
        <source>u0004.User URL</source>
        <comment>6309</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u0004.URL eines Kontakts</translation>
    </message>
    <message>
        <source>u9999.User urgent message</source>
        <comment>6310</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u9999.Dringende Nachricht eines Kontakts</translation>
    </message>
    <message>
        <source>s0006.Authorization request</source>
        <comment>6311</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0006.Autorisierungsanfrage</translation>
    </message>
    <message>
        <source>S0003.System Status change</source>
        <comment>6312</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0003.Eigener Status geändert</translation>
    </message>
    <message>
        <source>U0003.User Status change</source>
        <comment>6313</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0003.Status eines Kontakts geändert</translation>
    </message>
    <message>
        <source>U0007.User connected</source>
        <comment>6314</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0007.Kontakt direkt verbunden</translation>
    </message>
    <message>
        <source>U0008.User disconnected</source>
        <comment>6315</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0008.Direkte Verbindung getrennt</translation>
    </message>
    <message>
        <source>S0017.Search complete</source>
        <comment>6316</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0017.Suche abgeschlossen</translation>
    </message>
    <message>
        <source>S0004.Connecting</source>
        <comment>6317</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0004.Verbindungsaufbau</translation>
    </message>
    <message>
        <source>S0009.Logon complete</source>
        <comment>6318</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0009.Anmeldung abgeschlossen</translation>
    </message>
    <message>
        <source>S0019.Logon rejected</source>
        <comment>6319</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0019.Anmeldung abgewiesen</translation>
    </message>
    <message>
        <source>S0020.Server contacted</source>
        <comment>6320</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0020.Server erreicht</translation>
    </message>
    <message>
        <source>S0013.Server said &apos;Try again&apos;</source>
        <comment>6321</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0013.Server: „Später erneut versuchen“</translation>
    </message>
    <message>
        <source>S0012.Server said &apos;Go away!&apos;</source>
        <comment>6322</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0012.Server: „Verbindung verweigert“</translation>
    </message>
    <message>
        <source>S0021.Network error</source>
        <comment>6323</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0021.Netzwerkfehler</translation>
    </message>
    <message>
        <source>S0022.User&apos;s connection rejected</source>
        <comment>6324</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0022.Verbindung eines Kontakts abgewiesen</translation>
    </message>
    <message>
        <source>u0002.Chat Request</source>
        <comment>6325</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u0002.Chat-Anfrage</translation>
    </message>
    <message>
        <source>c0001.Chat session starts</source>
        <comment>6326</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0001.Chat beginnt</translation>
    </message>
    <message>
        <source>c0002.Chat session ends</source>
        <comment>6327</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0002.Chat endet</translation>
    </message>
    <message>
        <source>c0005.Chat line received</source>
        <comment>6328</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0005.Chatzeile empfangen</translation>
    </message>
    <message>
        <source>c0006.Chat line sent</source>
        <comment>6329</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0006.Chatzeile gesendet</translation>
    </message>
    <message>
        <source>c0023.Chat beep</source>
        <comment>6330</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0023.Signalton im Chat</translation>
    </message>
    <message>
        <source>c0024.Chat window parameter changed</source>
        <comment>6331</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0024.Chatfenster-Einstellung geändert</translation>
    </message>
    <message>
        <source>F0001.File transfer session starting</source>
        <comment>6332</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0001.Dateiübertragung beginnt</translation>
    </message>
    <message>
        <source>F0002.File transfer connecting</source>
        <comment>6333</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0002.Dateiübertragung verbindet</translation>
    </message>
    <message>
        <source>F0003.File transfer initial handshake</source>
        <comment>6334</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0003.Dateiübertragung: Verbindungsaufbau</translation>
    </message>
    <message>
        <source>F0004.Sending file</source>
        <comment>6335</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0004.Datei wird gesendet</translation>
    </message>
    <message>
        <source>F0005.Receiving file</source>
        <comment>6336</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0005.Datei wird empfangen</translation>
    </message>
    <message>
        <source>F0006.File transfer session finished</source>
        <comment>6337</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0006.Dateiübertragung beendet</translation>
    </message>
    <message>
        <source>F0009.File received</source>
        <comment>6338</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0009.Datei empfangen</translation>
    </message>
    <message>
        <source>F0010.File sent</source>
        <comment>6339</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0010.Datei gesendet</translation>
    </message>
    <message>
        <source>F0011.File transfer failed</source>
        <comment>6340</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0011.Dateiübertragung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Memory allocation error</source>
        <comment>7501</comment>
        <extracomment>alert box text</extracomment>
        <translation>Speicher kann nicht belegt werden</translation>
    </message>
    <message>
        <source>Rejected by server
you&apos;ve forgotten your password?</source>
        <comment>7502</comment>
        <extracomment>alert box text</extracomment>
        <translation>Vom Server abgewiesen
Haben Sie Ihr Passwort vergessen?</translation>
    </message>
    <message>
        <source>Timeout in thread initialization</source>
        <comment>7504</comment>
        <extracomment>alert box text</extracomment>
        <translation>Zeitüberschreitung beim Starten eines Threads</translation>
    </message>
    <message>
        <source>Error in thread finalization</source>
        <comment>7506</comment>
        <extracomment>alert box text</extracomment>
        <translation>Fehler beim Beenden eines Threads</translation>
    </message>
    <message>
        <source>Network.Server/Connection Configuration</source>
        <comment>8000</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Netzwerk.Server und Verbindung</translation>
    </message>
    <message>
        <source>Locale.Code-page translation</source>
        <comment>8004</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Sprache.Sprache und Umkodierung</translation>
    </message>
    <message>
        <source>Error &apos;%s&apos; sending packet</source>
        <comment>16385</comment>
        <extracomment>alert box text; %s is the system&apos;s error text</extracomment>
        <translation>Fehler „%s“ beim Senden eines Pakets</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <comment>3010</comment>
        <extracomment>connection line while connecting</extracomment>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>Connecting to %s…</source>
        <comment>3011</comment>
        <extracomment>connection line; %s is the server and port</extracomment>
        <translation>Verbinde mit %s…</translation>
    </message>
    <message>
        <source>Password rejected</source>
        <comment>3012</comment>
        <extracomment>connection line</extracomment>
        <translation>Passwort abgelehnt</translation>
    </message>
    <message>
        <source>Server busy (this UIN may be logged on elsewhere)</source>
        <comment>3013</comment>
        <extracomment>connection line</extracomment>
        <translation>Server ausgelastet (diese UIN ist vielleicht anderswo angemeldet)</translation>
    </message>
    <message>
        <source>Network error: %s</source>
        <comment>3014</comment>
        <extracomment>connection line; %s is the system&apos;s error text</extracomment>
        <translation>Netzwerkfehler: %s</translation>
    </message>
    <message>
        <source>Disconnected by the server</source>
        <comment>3015</comment>
        <extracomment>connection line</extracomment>
        <translation>Vom Server getrennt</translation>
    </message>
    <message>
        <source>Server not answering</source>
        <comment>3016</comment>
        <extracomment>connection line</extracomment>
        <translation>Server antwortet nicht</translation>
    </message>
    <message>
        <source>%s: retrying in %d s</source>
        <comment>3017</comment>
        <extracomment>connection line; %s is the reason, %d the seconds</extracomment>
        <translation>%s: neuer Versuch in %d s</translation>
    </message>
    <message>
        <source>Internal failure in encrypt() - Bad packet size</source>
        <comment>7507</comment>
        <extracomment>alert box text</extracomment>
        <translation>Interner Fehler in encrypt(): falsche Paketgröße</translation>
    </message>
    <message>
        <source>1252.Western (1252)</source>
        <comment>6211</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1252.Westeuropäisch (1252)</translation>
    </message>
    <message>
        <source>1253.Greek (1253)</source>
        <comment>6212</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1253.Griechisch (1253)</translation>
    </message>
    <message>
        <source>1254.Turkish (1254)</source>
        <comment>6213</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1254.Türkisch (1254)</translation>
    </message>
    <message>
        <source>1255.Hebrew (1255)</source>
        <comment>6214</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1255.Hebräisch (1255)</translation>
    </message>
    <message>
        <source>1256.Arabic (1256)</source>
        <comment>6215</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1256.Arabisch (1256)</translation>
    </message>
    <message>
        <source>1257.Baltic (1257)</source>
        <comment>6216</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1257.Baltisch (1257)</translation>
    </message>
    <message>
        <source>943.Japanese (Shift-JIS)</source>
        <comment>6217</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>943.Japanisch (Shift-JIS)</translation>
    </message>
    <message>
        <source>1386.Chinese Simplified (GBK)</source>
        <comment>6218</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1386.Chinesisch, vereinfacht (GBK)</translation>
    </message>
    <message>
        <source>950.Chinese Traditional (Big5)</source>
        <comment>6219</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>950.Chinesisch, traditionell (Big5)</translation>
    </message>
    <message>
        <source>949.Korean (EUC-KR)</source>
        <comment>6220</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>949.Koreanisch (EUC-KR)</translation>
    </message>
    <message>
        <source>1208.Unicode (UTF-8)</source>
        <comment>6221</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1208.Unicode (UTF-8)</translation>
    </message>
    <message>
        <source>Code page:</source>
        <comment>6225</comment>
        <extracomment>label before the code-page choice of the message window</extracomment>
        <translation>Zeichensatz:</translation>
    </message>
    <message>
        <source>Account default (%s)</source>
        <comment>6226</comment>
        <extracomment>code-page choice: the account&apos;s own code page; %s is its name</extracomment>
        <translation>Standard des Kontos (%s)</translation>
    </message>
    <message>
        <source>cannot be sent in %s: %s</source>
        <comment>6227</comment>
        <extracomment>why a text cannot be sent; the first %s is the code page, the second the characters</extracomment>
        <translation>im Zeichensatz %s nicht sendbar: %s</translation>
    </message>
    <message>
        <source>These characters cannot be sent in %s: %s</source>
        <comment>6228</comment>
        <extracomment>warning in the message window; the first %s is the code page, the second the characters</extracomment>
        <translation>Diese Zeichen lassen sich nicht im Zeichensatz %s senden: %s</translation>
    </message>
    <message>
        <source>Send in:</source>
        <comment>6229</comment>
        <extracomment>label before the code-page choice for sending</extracomment>
        <translation>Senden im Zeichensatz:</translation>
    </message>
    <message>
        <source>Code page of contact...</source>
        <comment>6230</comment>
        <extracomment>menu entry that opens the contact&apos;s code-page choice</extracomment>
        <translation>Zeichensatz des Kontakts…</translation>
    </message>
    <message>
        <source>Chosen in the profile</source>
        <comment>6231</comment>
        <extracomment>where the default code page comes from on the Locale page</extracomment>
        <translation>Im Profil gewählt</translation>
    </message>
    <message>
        <source>From your language (%s)</source>
        <comment>6232</comment>
        <extracomment>where the default code page comes from; %s is the language</extracomment>
        <translation>Nach Ihrer Sprache (%s)</translation>
    </message>
    <message>
        <source>From your country (%s)</source>
        <comment>6233</comment>
        <extracomment>where the default code page comes from; %s is the country</extracomment>
        <translation>Nach Ihrem Land (%s)</translation>
    </message>
    <message>
        <source>Western: no rule for your language (%s)</source>
        <comment>6234</comment>
        <extracomment>where the default code page comes from; %s is the language</extracomment>
        <translation>Westeuropäisch: keine Regel für Ihre Sprache (%s)</translation>
    </message>
    <message>
        <source>Some characters cannot be sent in this code page</source>
        <comment>6235</comment>
        <extracomment>warning under the code-page choice</extracomment>
        <translation>Manche Zeichen lassen sich in diesem Zeichensatz nicht senden</translation>
    </message>
    <message>
        <source>Read as</source>
        <comment>6236</comment>
        <extracomment>label before the code page a received text is read as</extracomment>
        <translation>Lesen als</translation>
    </message>
    <message>
        <source>Suspended</source>
        <comment>3018</comment>
        <extracomment>connection line after the machine went to sleep</extracomment>
        <translation>Ruhezustand</translation>
    </message>
</context>
<context>
    <name>CurrentUserWindow</name>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Nick:</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>First name:</source>
        <translation>Vorname:</translation>
    </message>
    <message>
        <source>Last name:</source>
        <translation>Nachname:</translation>
    </message>
    <message>
        <source>Birthday:</source>
        <translation>Geburtstag:</translation>
    </message>
    <message>
        <source>Save password</source>
        <translation>Passwort speichern</translation>
    </message>
    <message>
        <source>Authorize</source>
        <translation>Autorisieren</translation>
    </message>
    <message>
        <source>Enable Web-Aware</source>
        <translation>Online-Status im Web zeigen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Birthday month</source>
        <translation>Geburtsmonat</translation>
    </message>
    <message>
        <source>Birthday day</source>
        <translation>Geburtstag (Tag)</translation>
    </message>
</context>
<context>
    <name>DebugModesWindow</name>
    <message>
        <source>Debug Modes</source>
        <translation>Fehlersuche</translation>
    </message>
    <message>
        <source>Set as current</source>
        <translation>Übernehmen</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>File received from %1</source>
        <translation>Datei von %1 empfangen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
</context>
<context>
    <name>DesktopObjects</name>
    <message>
        <source>Ask for UIN/password</source>
        <translation>Nach UIN und Passwort fragen</translation>
    </message>
    <message>
        <source>Telvo Main program</source>
        <translation>Telvo-Hauptprogramm</translation>
    </message>
</context>
<context>
    <name>DialogStrings</name>
    <message>
        <source>Ask Authorization to %s (ICQ# %d)</source>
        <comment>200</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Autorisierung bei %s erbitten (ICQ# %d)</translation>
    </message>
    <message>
        <source>Re-Ask Authorization to %s (ICQ# %d)</source>
        <comment>201</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Autorisierung bei %s erneut erbitten (ICQ# %d)</translation>
    </message>
    <message>
        <source>Refuse Authorization to %s (ICQ# %d)</source>
        <comment>202</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Autorisierung für %s ablehnen (ICQ# %d)</translation>
    </message>
    <message>
        <source>Reject Chat from %s (ICQ# %d)</source>
        <comment>203</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Chat von %s abweisen (ICQ# %d)</translation>
    </message>
    <message>
        <source>Reject File from %s (ICQ# %d)</source>
        <comment>204</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Datei von %s abweisen (ICQ# %d)</translation>
    </message>
    <message>
        <source>Messages.The dialog library needs a newer core for this.</source>
        <comment>300</comment>
        <extracomment>message box: caption, full stop, text</extracomment>
        <translation>Nachrichten.Dafür braucht die Dialogbibliothek einen neueren Programmkern</translation>
    </message>
    <message>
        <source>Not available yet.This window is not available yet.</source>
        <comment>301</comment>
        <extracomment>message box: caption, full stop, text</extracomment>
        <translation>Noch nicht verfügbar.Dieses Fenster gibt es noch nicht</translation>
    </message>
    <message>
        <source>%s&apos;s (ICQ# %d) Configuration</source>
        <comment>503</comment>
        <extracomment>title of the user options notebook</extracomment>
        <translation>Einstellungen für %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Sounds.Event sounds</source>
        <comment>623</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Klänge.Klänge für Ereignisse</translation>
    </message>
    <message>
        <source>Helpers.Event applications/scripts</source>
        <comment>625</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Helfer.Programme und Skripte für Ereignisse</translation>
    </message>
    <message>
        <source>Auto-Open/Icons.Auto-Open/Icon-Change Configuration</source>
        <comment>626</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Öffnen/Symbole.Automatisches Öffnen und Symbolwechsel</translation>
    </message>
    <message>
        <source>January</source>
        <comment>4100</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <comment>4101</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <comment>4102</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <comment>4103</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <comment>4104</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <comment>4105</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <comment>4106</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <comment>4107</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <comment>4108</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <comment>4109</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <comment>4110</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <comment>4111</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>Always</source>
        <comment>4120</comment>
        <extracomment>authorization column of the search results</extracomment>
        <translation>Nicht nötig</translation>
    </message>
    <message>
        <source>Authorize</source>
        <comment>4121</comment>
        <extracomment>authorization column of the search results</extracomment>
        <translation>Nötig</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>4130</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <comment>4131</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>4132</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>4133</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Message</source>
        <comment>4134</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>URL</source>
        <comment>4135</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>URL</translation>
    </message>
    <message>
        <source>Chat</source>
        <comment>4136</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Chat</translation>
    </message>
    <message>
        <source>File</source>
        <comment>4137</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Options.User options</source>
        <comment>4151</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Optionen.Optionen für den Kontakt</translation>
    </message>
    <message>
        <source>%s&apos;s (ICQ# %d) information</source>
        <comment>4152</comment>
        <extracomment>title of the user information notebook; %s is the nick, %d the ICQ number</extracomment>
        <translation>Angaben zu %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Options.Default user options</source>
        <comment>4153</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Optionen.Standardoptionen für neue Kontakte</translation>
    </message>
    <message>
        <source>Address.</source>
        <comment>4154</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Adresse.</translation>
    </message>
    <message>
        <source>About.</source>
        <comment>4155</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Über mich.</translation>
    </message>
    <message>
        <source>Basic.Page 1/2</source>
        <comment>4156</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Allgemein.Seite 1/2</translation>
    </message>
    <message>
        <source>Occupation.</source>
        <comment>4157</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Beruf.</translation>
    </message>
    <message>
        <source>Basic.Page 2/2</source>
        <comment>4158</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Allgemein.Seite 2/2</translation>
    </message>
    <message>
        <source>Homepage</source>
        <comment>4159</comment>
        <extracomment>user information notebook tab</extracomment>
        <translation>Homepage</translation>
    </message>
    <message>
        <source>HTTP/Nat.HTTP/Nat services</source>
        <comment>8500</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>HTTP/NAT.HTTP- und NAT-Dienste</translation>
    </message>
</context>
<context>
    <name>EventPage</name>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
</context>
<context>
    <name>ExistingFileDialog</name>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Transferred:</source>
        <translation>Übertragen:</translation>
    </message>
    <message>
        <source>To transfer:</source>
        <translation>Noch zu übertragen:</translation>
    </message>
    <message>
        <source>Always resume files</source>
        <translation>Dateien immer fortsetzen</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation>Alle fortsetzen</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
</context>
<context>
    <name>HelpersPage</name>
    <message>
        <source>Event name:</source>
        <translation>Ereignis:</translation>
    </message>
    <message>
        <source>Execute:</source>
        <translation>Ausführen:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Einzelheiten</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>Received</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>Sent thru server</source>
        <translation>Über Server gesendet</translation>
    </message>
    <message>
        <source>Sent directly</source>
        <translation>Direkt gesendet</translation>
    </message>
    <message>
        <source>Earlier messages are not shown.</source>
        <translation>Ältere Nachrichten werden nicht angezeigt.</translation>
    </message>
    <message>
        <source>Damaged parts of this history file were skipped.</source>
        <translation>Beschädigte Teile dieser Verlaufsdatei wurden übersprungen.</translation>
    </message>
    <message>
        <source>Later messages are not shown.</source>
        <translation>Neuere Nachrichten werden nicht angezeigt.</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>From date</source>
        <translation>Ab Datum</translation>
    </message>
    <message>
        <source>To date</source>
        <translation>Bis Datum</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Gespräch</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
</context>
<context>
    <name>InfoPage</name>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Nick:</translation>
    </message>
    <message>
        <source>First name:</source>
        <translation>Vorname:</translation>
    </message>
    <message>
        <source>Last name:</source>
        <translation>Nachname:</translation>
    </message>
    <message>
        <source>Age:</source>
        <translation>Alter:</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Telefon:</translation>
    </message>
    <message>
        <source>Cellular:</source>
        <translation>Handy:</translation>
    </message>
    <message>
        <source>Fax:</source>
        <translation>Fax:</translation>
    </message>
    <message>
        <source>Not informed</source>
        <translation>Keine Angabe</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Weiblich</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Männlich</translation>
    </message>
    <message>
        <source>Sex:</source>
        <translation>Geschlecht:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Online sound:</source>
        <translation>Klang bei „Online“:</translation>
    </message>
    <message>
        <source>%1&apos;s online sound</source>
        <translation>Klang, wenn %1 online kommt</translation>
    </message>
    <message>
        <source>Local Address:</source>
        <translation>Lokale Adresse:</translation>
    </message>
    <message>
        <source>Gateway Address:</source>
        <translation>Gateway-Adresse:</translation>
    </message>
    <message>
        <source>Primary e-mail:</source>
        <translation>Haupt-E-Mail:</translation>
    </message>
    <message>
        <source>Secondary e-mail:</source>
        <translation>Zweite E-Mail:</translation>
    </message>
    <message>
        <source>Old e-mail:</source>
        <translation>Alte E-Mail:</translation>
    </message>
    <message>
        <source>Street:</source>
        <translation>Straße:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Bundesland:</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Land:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Firma:</translation>
    </message>
    <message>
        <source>Department:</source>
        <translation>Abteilung:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>Web page:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
</context>
<context>
    <name>KeyboardHelp</name>
    <message>
        <source>Every window</source>
        <translation>Jedes Fenster</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Umschalt+Tab</translation>
    </message>
    <message>
        <source>Next or previous control</source>
        <translation>Nächstes oder voriges Element</translation>
    </message>
    <message>
        <source>Space, Enter</source>
        <translation>Leertaste, Eingabe</translation>
    </message>
    <message>
        <source>Press the focused button</source>
        <translation>Die gewählte Schaltfläche drücken</translation>
    </message>
    <message>
        <source>Esc, Ctrl+W</source>
        <translation>Esc, Strg+W</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Das Fenster schließen</translation>
    </message>
    <message>
        <source>Main window</source>
        <translation>Hauptfenster</translation>
    </message>
    <message>
        <source>F10, Alt</source>
        <translation>F10, Alt</translation>
    </message>
    <message>
        <source>Open the main menu</source>
        <translation>Das Hauptmenü öffnen</translation>
    </message>
    <message>
        <source>Choose a contact</source>
        <translation>Einen Kontakt wählen</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Open the contact&apos;s message window</source>
        <translation>Das Nachrichtenfenster des Kontakts öffnen</translation>
    </message>
    <message>
        <source>Menu, Shift+F10</source>
        <translation>Menü, Umschalt+F10</translation>
    </message>
    <message>
        <source>Open the contact&apos;s menu</source>
        <translation>Das Menü des Kontakts öffnen</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message>
        <source>Redraw the contact list</source>
        <translation>Die Kontaktliste neu zeichnen</translation>
    </message>
    <message>
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message>
        <source>Connect again</source>
        <translation>Erneut verbinden</translation>
    </message>
    <message>
        <source>Menus</source>
        <translation>Menüs</translation>
    </message>
    <message>
        <source>Up, Down</source>
        <translation>Auf, Ab</translation>
    </message>
    <message>
        <source>Move between items</source>
        <translation>Zwischen den Einträgen wechseln</translation>
    </message>
    <message>
        <source>Enter, Space</source>
        <translation>Eingabe, Leertaste</translation>
    </message>
    <message>
        <source>Choose the item</source>
        <translation>Den Eintrag wählen</translation>
    </message>
    <message>
        <source>First letter</source>
        <translation>Anfangsbuchstabe</translation>
    </message>
    <message>
        <source>Go to the item, or choose it when it is the only one</source>
        <translation>Zum Eintrag springen oder ihn wählen, wenn er der einzige ist</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Close the menu</source>
        <translation>Das Menü schließen</translation>
    </message>
    <message>
        <source>Message window</source>
        <translation>Nachrichtenfenster</translation>
    </message>
    <message>
        <source>Ctrl+Enter</source>
        <translation>Strg+Eingabe</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>The contact&apos;s history</source>
        <translation>Der Verlauf des Kontakts</translation>
    </message>
    <message>
        <source>Close; a typed message is kept for the next opening</source>
        <translation>Schließen; eine begonnene Nachricht bleibt erhalten</translation>
    </message>
    <message>
        <source>Away message</source>
        <translation>Abwesenheitsnachricht</translation>
    </message>
    <message>
        <source>New line</source>
        <translation>Neue Zeile</translation>
    </message>
    <message>
        <source>Save the text</source>
        <translation>Den Text speichern</translation>
    </message>
    <message>
        <source>Keep the text as it was</source>
        <translation>Den Text unverändert lassen</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Next control</source>
        <translation>Nächstes Element</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Does</source>
        <translation>Wirkung</translation>
    </message>
    <message>
        <source>Search/Add</source>
        <translation>Suchen/Hinzufügen</translation>
    </message>
    <message>
        <source>Enter on a result</source>
        <translation>Eingabe in der Ergebnisliste</translation>
    </message>
    <message>
        <source>Add the contact</source>
        <translation>Den Kontakt hinzufügen</translation>
    </message>
    <message>
        <source>Up, Down, Home, End, Page Up, Page Down</source>
        <translation>Auf, Ab, Pos1, Ende, Bild auf, Bild ab</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Send, or reply</source>
        <translation>Senden oder antworten</translation>
    </message>
    <message>
        <source>F4, F6</source>
        <translation>F4, F6</translation>
    </message>
    <message>
        <source>Next message; switch between message and URL</source>
        <translation>Nächste Nachricht; zwischen Nachricht und URL wechseln</translation>
    </message>
</context>
<context>
    <name>KitStrings</name>
    <message>
        <source>URL.URL Messages</source>
        <comment>7500</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>URL.URL-Nachrichten</translation>
    </message>
    <message>
        <source>Away.Away messages/Away on lock-up</source>
        <comment>7510</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Abwesend.Abwesenheitsnachrichten und Sperren</translation>
    </message>
    <message>
        <source>Online</source>
        <comment>7600</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Online</translation>
    </message>
    <message>
        <source>Invisible</source>
        <comment>7601</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Unsichtbar</translation>
    </message>
    <message>
        <source>DND</source>
        <comment>7602</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Nicht stören</translation>
    </message>
    <message>
        <source>Busy</source>
        <comment>7603</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>7604</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>Away</source>
        <comment>7605</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Abwesend</translation>
    </message>
    <message>
        <source>Free for chat</source>
        <comment>7606</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Gesprächsbereit</translation>
    </message>
    <message>
        <source>Coffee break</source>
        <comment>7607</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Kaffeepause</translation>
    </message>
    <message>
        <source>Working</source>
        <comment>7608</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Bei der Arbeit</translation>
    </message>
    <message>
        <source>Extra DND</source>
        <comment>7609</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Gar nicht stören</translation>
    </message>
    <message>
        <source>Offline</source>
        <comment>7610</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Offline</translation>
    </message>
    <message>
        <source>countries.ini</source>
        <comment>country list file</comment>
        <extracomment>the country list file of the user details; a language with its own file names it here</extracomment>
        <translation>countries.de.ini</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>LocalePage</name>
    <message>
        <source>Remote code page:</source>
        <translation>Zeichensatz der Gegenseite:</translation>
    </message>
    <message>
        <source>Use the DCPLUS translation library</source>
        <translation>Umkodierung mit der Bibliothek DCPLUS</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Sprache des Systems</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>A new language takes effect at the next start.</source>
        <translation>Eine neue Sprache gilt ab dem nächsten Start.</translation>
    </message>
</context>
<context>
    <name>LogonDialog</name>
    <message>
        <source>Telvo Startup</source>
        <translation>Telvo-Start</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>Passwort speichern</translation>
    </message>
    <message>
        <source>User&apos;s UIN:</source>
        <translation>UIN:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Logon</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>New User</source>
        <translation>Neuer Benutzer</translation>
    </message>
    <message>
        <source>The server and its port, as host:port</source>
        <translation>Der Server und sein Port, als Host:Port</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialisierung</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Search/Add</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Shutdown</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Nachricht senden</translation>
    </message>
    <message>
        <source>Send URL</source>
        <translation>URL senden</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Send File</source>
        <translation>Datei senden</translation>
    </message>
    <message>
        <source>Update basic info</source>
        <translation>Angaben aktualisieren</translation>
    </message>
    <message>
        <source>View Homepage</source>
        <translation>Homepage öffnen</translation>
    </message>
    <message>
        <source>Re-Ask Authorization</source>
        <translation>Autorisierung erneut erbitten</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
    <message>
        <source>User info</source>
        <translation>Angaben zum Kontakt</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Search/Add Users</source>
        <translation>Kontakte suchen und hinzufügen</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Current User</source>
        <translation>Eigene Angaben</translation>
    </message>
    <message>
        <source>About Telvo</source>
        <translation>Über Telvo</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Verbindung trennen</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Jetzt erneut versuchen</translation>
    </message>
    <message>
        <source>%1: this window is not available in this version yet.</source>
        <translation>%1: Dieses Fenster gibt es in dieser Version noch nicht.</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Skripte</translation>
    </message>
    <message>
        <source>Main menu</source>
        <translation>Hauptmenü</translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message numerus="yes">
        <source>The message is %n byte(s) too long to send through the server.</source>
        <translation>
            <numerusform>Die Nachricht ist %n Byte zu lang für den Versand über den Server.</numerusform>
            <numerusform>Die Nachricht ist %n Bytes zu lang für den Versand über den Server.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The message is %n byte(s) too long to send directly.</source>
        <translation>
            <numerusform>Die Nachricht ist %n Byte zu lang für den direkten Versand.</numerusform>
            <numerusform>Die Nachricht ist %n Bytes zu lang für den direkten Versand.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file matches &quot;%1&quot;.</source>
        <translation>Keine Datei passt zu „%1“.</translation>
    </message>
    <message>
        <source>Choose files that exist and send the request again.</source>
        <translation>Wählen Sie vorhandene Dateien und senden Sie die Anfrage erneut.</translation>
    </message>
    <message>
        <source>Reason for rejecting the request:</source>
        <translation>Grund für die Ablehnung:</translation>
    </message>
    <message>
        <source>Enter, Ctrl+Enter or F2</source>
        <translation>Eingabe, Strg+Eingabe oder F2</translation>
    </message>
    <message>
        <source>Ctrl+Enter or F2</source>
        <translation>Strg+Eingabe oder F2</translation>
    </message>
    <message>
        <source>Telvo Message</source>
        <translation>Telvo-Nachricht</translation>
    </message>
    <message>
        <source>Urgent</source>
        <translation>Dringend</translation>
    </message>
    <message>
        <source>Auto-Open</source>
        <translation>Automatisch öffnen</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) left</source>
        <translation>
            <numerusform>%1 Byte frei</numerusform>
            <numerusform>%1 Bytes frei</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) left (server), %2 direct</source>
        <translation>
            <numerusform>%1 Byte frei (Server), %2 direkt</numerusform>
            <numerusform>%1 Bytes frei (Server), %2 direkt</numerusform>
        </translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message numerus="yes">
        <source>%n more in history</source>
        <translation>
            <numerusform>%n weitere Nachricht im Verlauf</numerusform>
            <numerusform>%n weitere Nachrichten im Verlauf</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more not received</source>
        <translation>
            <numerusform>%n weitere Nachricht nicht empfangen</numerusform>
            <numerusform>%n weitere Nachrichten nicht empfangen</numerusform>
        </translation>
    </message>
    <message>
        <source>History is off for this contact: only this session&apos;s messages are shown.</source>
        <translation>Der Verlauf ist für diesen Kontakt aus: nur die Nachrichten dieser Sitzung werden gezeigt.</translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) to this contact were not delivered.</source>
        <translation>
            <numerusform>%n Nachricht an diesen Kontakt wurde nicht zugestellt.</numerusform>
            <numerusform>%n Nachrichten an diesen Kontakt wurden nicht zugestellt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not delivered: “%1”</source>
        <translation>Nicht zugestellt: „%1“</translation>
    </message>
    <message>
        <source>A message to this contact was not delivered.</source>
        <translation>Eine Nachricht an diesen Kontakt wurde nicht zugestellt.</translation>
    </message>
</context>
<context>
    <name>NatPage</name>
    <message>
        <source>Always enabled</source>
        <translation>Immer an</translation>
    </message>
    <message>
        <source>Always disabled</source>
        <translation>Immer aus</translation>
    </message>
    <message>
        <source>Auto-detect</source>
        <translation>Automatisch erkennen</translation>
    </message>
    <message>
        <source>Interfaces:</source>
        <translation>Schnittstellen:</translation>
    </message>
    <message>
        <source>Search for local Webserver (presence of http port)</source>
        <translation>Lokalen Webserver suchen (offener HTTP-Port)</translation>
    </message>
    <message>
        <source>Disabled if NAT/Socks</source>
        <translation>Aus bei NAT/Socks</translation>
    </message>
    <message>
        <source>Personal page</source>
        <translation>Persönliche Seite</translation>
    </message>
    <message>
        <source>Nat/Socks</source>
        <translation>NAT/Socks</translation>
    </message>
</context>
<context>
    <name>OptionsNotebook</name>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
</context>
<context>
    <name>QueryDialog</name>
    <message>
        <source>Confirm operation</source>
        <translation>Vorgang bestätigen</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Nick:</translation>
    </message>
    <message>
        <source>Save Text</source>
        <translation>Text speichern</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>SearchWindow</name>
    <message>
        <source>Search/Add Users</source>
        <translation>Kontakte suchen und hinzufügen</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>User&apos;s nick:</source>
        <translation>Nick:</translation>
    </message>
    <message>
        <source>First name:</source>
        <translation>Vorname:</translation>
    </message>
    <message>
        <source>Last name:</source>
        <translation>Nachname:</translation>
    </message>
    <message>
        <source>User&apos;s E-Mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>ICQ#</source>
        <translation>ICQ#</translation>
    </message>
    <message>
        <source>Nick</source>
        <translation>Nick</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Vorname</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Nachname</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Authorize</source>
        <translation>Autorisierung</translation>
    </message>
    <message>
        <source>Start Search</source>
        <translation>Suche starten</translation>
    </message>
    <message>
        <source>Add user</source>
        <translation>Kontakt hinzufügen</translation>
    </message>
    <message>
        <source>Authorize me</source>
        <translation>Autorisierung erbitten</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
</context>
<context>
    <name>ServerPage</name>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Retry every</source>
        <translation>Erneut versuchen alle</translation>
    </message>
    <message>
        <source>seconds (0 disable)</source>
        <translation>Sekunden (0: nie)</translation>
    </message>
    <message>
        <source>Don&apos;t show my IP address to other users</source>
        <translation>Meine IP-Adresse anderen Benutzern nicht zeigen</translation>
    </message>
    <message>
        <source>Don&apos;t accept connections from unknown users</source>
        <translation>Keine Verbindungen von unbekannten Benutzern annehmen</translation>
    </message>
    <message>
        <source>Hide Window when disconnected</source>
        <translation>Fenster ausblenden, wenn die Verbindung getrennt ist</translation>
    </message>
    <message>
        <source>Login server</source>
        <translation>Anmeldeserver</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
</context>
<context>
    <name>SoundsPage</name>
    <message>
        <source>Event:</source>
        <translation>Ereignis:</translation>
    </message>
    <message>
        <source>File/Macro:</source>
        <translation>Datei/Makro:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>(For speaker sounds use %frequency1,duration1,frequency2,duration2,...)</source>
        <translation>(Für den Lautsprecher: %Frequenz1,Dauer1,Frequenz2,Dauer2,…)</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Enable sounds when</source>
        <translation>Klänge bei Status</translation>
    </message>
    <message>
        <source>The sound device is shareable</source>
        <translation>Das Audiogerät kann geteilt werden</translation>
    </message>
</context>
<context>
    <name>TemporaryMainWindow</name>
    <message>
        <source>Telvo</source>
        <translation>Telvo</translation>
    </message>
    <message>
        <source>UIN %1</source>
        <translation>UIN %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbinde</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Online (mode %1)</source>
        <translation>Online (Status %1)</translation>
    </message>
</context>
<context>
    <name>TransferWindow</name>
    <message>
        <source>Files:</source>
        <translation>Dateien:</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Aktuell:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Beginne</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Elapsed:</source>
        <translation>Vergangen:</translation>
    </message>
    <message>
        <source>Remaining:</source>
        <translation>Verbleibend:</translation>
    </message>
    <message>
        <source>CPS:</source>
        <translation>Bytes/s:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>File number</source>
        <translation>Dateinummer</translation>
    </message>
    <message>
        <source>Current file</source>
        <translation>Aktuelle Datei</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
</context>
<context>
    <name>UnreadIndicator</name>
    <message numerus="yes">
        <source>%n unread message(s) from %1</source>
        <translation>
            <numerusform>%n ungelesene Nachricht von %1</numerusform>
            <numerusform>%n ungelesene Nachrichten von %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UrlPage</name>
    <message>
        <source>Program:</source>
        <translation>Programm:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Argumente:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Default Web Browser</source>
        <translation>Webbrowser</translation>
    </message>
    <message>
        <source>URL Objects</source>
        <translation>URL-Verknüpfungen</translation>
    </message>
</context>
<context>
    <name>UserFlagsPage</name>
    <message>
        <source>Waiting for authorization</source>
        <translation>Wartet auf Autorisierung</translation>
    </message>
    <message>
        <source>Ignore user</source>
        <translation>Kontakt ignorieren</translation>
    </message>
    <message>
        <source>Enable Helpers</source>
        <translation>Helfer ausführen</translation>
    </message>
    <message>
        <source>Auto-Open</source>
        <translation>Automatisch öffnen</translation>
    </message>
    <message>
        <source>Don&apos;t show away</source>
        <translation>Abwesenheitsnachricht nicht zeigen</translation>
    </message>
    <message>
        <source>Don&apos;t send away</source>
        <translation>Abwesenheitsnachricht nicht senden</translation>
    </message>
    <message>
        <source>Always accept</source>
        <translation>Dateien immer annehmen</translation>
    </message>
    <message>
        <source>Always resume</source>
        <translation>Dateien immer fortsetzen</translation>
    </message>
    <message>
        <source>Enable log</source>
        <translation>Protokoll führen</translation>
    </message>
    <message>
        <source>Normal behavior</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Always Invisible</source>
        <translation>Immer unsichtbar</translation>
    </message>
    <message>
        <source>Always Visible</source>
        <translation>Immer sichtbar</translation>
    </message>
    <message>
        <source>User options</source>
        <translation>Optionen für den Kontakt</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Sichtbarkeit</translation>
    </message>
    <message>
        <source>Enter sends the message (Shift+Enter for a new line)</source>
        <translation>Eingabe sendet die Nachricht (Umschalt+Eingabe für eine neue Zeile)</translation>
    </message>
    <message>
        <source>Message window</source>
        <translation>Nachrichtenfenster</translation>
    </message>
    <message>
        <source>The auto-open feature needs configuration in the global options</source>
        <translation>Das automatische Öffnen wird in den allgemeinen Einstellungen eingerichtet</translation>
    </message>
    <message>
        <source>Enable History</source>
        <translation>Verlauf führen</translation>
    </message>
    <message>
        <source>Show the conversation above the message</source>
        <translation>Das Gespräch über der Nachricht zeigen</translation>
    </message>
</context>
<context>
    <name>UserFlagsWindow</name>
    <message>
        <source>User options</source>
        <translation>Optionen für den Kontakt</translation>
    </message>
</context>
<context>
    <name>UserInfoWindow</name>
    <message>
        <source>User Information</source>
        <translation>Angaben zum Kontakt</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über mich</translation>
    </message>
</context>
<context>
    <name>telvo::gui::AwayTextPrompt</name>
    <message>
        <source>Away message</source>
        <translation>Abwesenheitsnachricht</translation>
    </message>
    <message>
        <source>Texts used before</source>
        <translation>Früher verwendete Texte</translation>
    </message>
    <message>
        <source>Return starts a new line, Ctrl+Return keeps the text, Esc leaves the current text.</source>
        <translation>Eingabe beginnt eine neue Zeile, Strg+Eingabe übernimmt den Text, Esc behält den bisherigen Text.</translation>
    </message>
    <message>
        <source>Keep current</source>
        <translation>Bisherigen Text behalten</translation>
    </message>
    <message>
        <source>Away message: %1</source>
        <translation>Abwesenheitsnachricht: %1</translation>
    </message>
    <message>
        <source>The message people see while you are %1:</source>
        <translation>Die Nachricht, die andere sehen, solange Ihr Status „%1“ ist:</translation>
    </message>
    <message>
        <source>No texts used before</source>
        <translation>Keine früher verwendeten Texte</translation>
    </message>
    <message>
        <source>Texts used before…</source>
        <translation>Früher verwendete Texte…</translation>
    </message>
</context>
<context>
    <name>telvo::gui::ConversationView</name>
    <message>
        <source>Conversation</source>
        <translation>Gespräch</translation>
    </message>
</context>
<context>
    <name>telvo::gui::HistoryWindow</name>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Search: words, prefix*, &quot;a phrase&quot;</source>
        <translation>Suche: Wörter, Anfang*, &quot;ein Satz&quot;</translation>
    </message>
    <message>
        <source>Any direction</source>
        <translation>Jede Richtung</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Jede Art</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>URLs</source>
        <translation>URLs</translation>
    </message>
    <message>
        <source>Authorization requests</source>
        <translation>Autorisierungsanfragen</translation>
    </message>
    <message>
        <source>You were added</source>
        <translation>Sie wurden hinzugefügt</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>History is off for this contact: new messages are not kept.</source>
        <translation>Der Verlauf ist für diesen Kontakt aus: neue Nachrichten werden nicht aufbewahrt.</translation>
    </message>
    <message>
        <source>Turn history on</source>
        <translation>Verlauf einschalten</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Delete history…</source>
        <translation>Verlauf löschen…</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Delete the whole history of %1?</source>
        <translation>Den gesamten Verlauf mit %1 löschen?</translation>
    </message>
    <message>
        <source>Delete this message…</source>
        <translation>Diese Nachricht löschen…</translation>
    </message>
    <message>
        <source>Delete this message from the history?</source>
        <translation>Diese Nachricht aus dem Verlauf löschen?</translation>
    </message>
    <message>
        <source>All contacts</source>
        <translation>Alle Kontakte</translation>
    </message>
    <message>
        <source>Search is not available: %1</source>
        <translation>Suche nicht möglich: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n match(es)</source>
        <translation>
            <numerusform>%n Treffer</numerusform>
            <numerusform>%n Treffer</numerusform>
        </translation>
    </message>
    <message>
        <source>Building the search index: %1%</source>
        <translation>Suchindex wird aufgebaut: %1 %</translation>
    </message>
    <message>
        <source>The search index cannot be written (%1); history is kept, search shows what was indexed.</source>
        <translation>Der Suchindex kann nicht geschrieben werden (%1); der Verlauf bleibt erhalten, die Suche zeigt, was bereits erfasst ist.</translation>
    </message>
    <message>
        <source>Search index ready</source>
        <translation>Suchindex bereit</translation>
    </message>
    <message>
        <source>Conversation as text…</source>
        <translation>Gespräch als Text…</translation>
    </message>
    <message>
        <source>Conversation as HTML…</source>
        <translation>Gespräch als HTML…</translation>
    </message>
    <message>
        <source>Results as text…</source>
        <translation>Ergebnisse als Text…</translation>
    </message>
    <message>
        <source>Results as HTML…</source>
        <translation>Ergebnisse als HTML…</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>HTML (*.html)</source>
        <translation>HTML (*.html)</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <source>Could not write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
</context>
</TS>
