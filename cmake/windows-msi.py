#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the WiX source of the Windows installer (built by wixl) for the
# folder the zip is packed from: every file of it below
# "Program Files\Quorvel" (SCOPE perMachine) or the user's own
# "AppData\Local\Programs\Quorvel" (SCOPE perUser, no administrator
# needed), the Start menu's entries for what is there, the uninstall entry
# with the program's icon. The same version installed again replaces the
# one installed (one uninstall entry), as a newer one replaces an older one.
# File sources are relative to OUTPUT's folder (wixl takes no absolute ones).
#   windows-msi.py FOLDER VERSION UPGRADE_CODE MANUFACTURER SCOPE ICON OUTPUT [NAME=FILE...]
# Each NAME=FILE is a Start menu entry that opens FILE of the folder, made
# when the folder has that file; NAME=FILE ARGUMENTS gives it arguments.
import hashlib
import os
import sys
import uuid
from xml.sax.saxutils import quoteattr

folder, version, upgrade_code, manufacturer, scope, icon, output = sys.argv[1:8]
per_user = scope == "perUser"
shortcuts = {}
for name, command in (a.split("=", 1) for a in sys.argv[8:]):
    target, _, arguments = command.partition(" ")
    shortcuts.setdefault(target, []).append((name, arguments))


def ident(kind, relative):
    # Installer identifiers: letters, digits, dots and underscores, stable
    # for the same path.
    return kind + "_" + hashlib.sha1(relative.encode()).hexdigest()[:20]


def guid(relative):
    # A component keeps its GUID from version to version while its path stays.
    return str(uuid.uuid5(uuid.UUID(upgrade_code), relative)).upper()


lines = []
components = []


def emit_directory(path, relative, depth):
    indent = "  " * depth
    for entry in sorted(os.listdir(path)):
        full = os.path.join(path, entry)
        rel = f"{relative}/{entry}" if relative else entry
        if os.path.isdir(full):
            lines.append(f'{indent}<Directory Id="{ident("D", rel)}" Name={quoteattr(entry)}>')
            emit_directory(full, rel, depth + 1)
            lines.append(f"{indent}</Directory>")
            continue
        component = ident("C", rel)
        components.append(component)
        lines.append(f'{indent}<Component Id="{component}" Guid="{guid(rel)}">')
        source = os.path.relpath(full, os.path.dirname(os.path.abspath(output)))
        lines.append(f'{indent}  <File Id="{ident("F", rel)}" Name={quoteattr(entry)} '
                     f'Source={quoteattr(source)} KeyPath="yes"/>')
        for name, arguments in shortcuts.get(rel, []):
            # Not advertised: it opens the file itself.
            given = f' Arguments={quoteattr(arguments)}' if arguments else ""
            lines.append(f'{indent}  <Shortcut Id="{ident("S", rel + " " + name)}" Directory="ProgramMenuFolder_Quorvel" '
                         f'Name={quoteattr(name)} Target="[#{ident("F", rel)}]"{given} WorkingDirectory="INSTALLDIR"/>')
        lines.append(f"{indent}</Component>")


emit_directory(folder, "", 5)
body = "\n".join(lines)
# Per user: below the user's local application data, as Windows installs
# per-user programs; the registry key of the Start menu's component in the
# user's hive.
install_parent = ('<Directory Id="LocalAppDataFolder"><Directory Id="UserPrograms" Name="Programs">' if per_user
                  else '<Directory Id="ProgramFiles64Folder">')
install_parent_end = "</Directory></Directory>" if per_user else "</Directory>"
registry_root = "HKCU" if per_user else "HKLM"
# The upgrade's bound, just above this version (wixl writes no inclusive
# maximum): Windows compares the first three fields.
fields = [int(f) for f in version.split(".")[:3]]
fields += [0] * (3 - len(fields))
fields[2] += 1
just_above = ".".join(str(f) for f in fields)
icon_source = os.path.relpath(icon, os.path.dirname(os.path.abspath(output)))
refs = "\n".join(f'      <ComponentRef Id="{c}"/>' for c in components)

with open(output, "w", encoding="utf-8") as out:
    out.write(f'''<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Quorvel" Language="1033" Version="{version}"
           Manufacturer={quoteattr(manufacturer)} UpgradeCode="{upgrade_code}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="{scope}"
             Description="Quorvel {version}" Manufacturer={quoteattr(manufacturer)}/>
    <Media Id="1" Cabinet="quorvel.cab" EmbedCab="yes"/>
    <Upgrade Id="{upgrade_code}">
      <UpgradeVersion Minimum="0.0.0" IncludeMinimum="yes" Maximum="{just_above}" Property="WIX_UPGRADE_DETECTED"/>
      <UpgradeVersion Minimum="{version}" IncludeMinimum="no" OnlyDetect="yes" Property="WIX_DOWNGRADE_DETECTED"/>
    </Upgrade>
    <Condition Message="A newer version of Quorvel is already installed.">NOT WIX_DOWNGRADE_DETECTED</Condition>
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR]"/>
    <InstallExecuteSequence>
      <RemoveExistingProducts After="InstallValidate"/>
      <Custom Action="SetInstallLocation" Sequence="1001">NOT REMOVE</Custom>
    </InstallExecuteSequence>
    <Icon Id="Quorvel.ico" SourceFile={quoteattr(icon_source)}/>
    <Property Id="ARPPRODUCTICON" Value="Quorvel.ico"/>
    <Property Id="ARPCOMMENTS" Value="Test tool for the Pelvar frame-grabber card. Licence: GPL-3.0-or-later"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      {install_parent}
        <Directory Id="INSTALLDIR" Name="Quorvel">
{body}
        </Directory>
      {install_parent_end}
      <Directory Id="ProgramMenuFolder">
        <Directory Id="ProgramMenuFolder_Quorvel" Name="Quorvel">
          <Component Id="StartMenuFolder" Guid="{guid("Start menu")}">
            <RemoveFolder Id="RemoveStartMenuFolder" On="uninstall"/>
            <RegistryValue Root="{registry_root}" Key="Software\\Quorvel" Name="StartMenu" Type="integer" Value="1" KeyPath="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Quorvel" Level="1">
{refs}
      <ComponentRef Id="StartMenuFolder"/>
    </Feature>
  </Product>
</Wix>
''')
