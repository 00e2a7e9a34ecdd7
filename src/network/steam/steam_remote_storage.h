// The cloud module of the Steam layer: files in the user's Steam cloud, a local file copied
// into it, sharing a cloud file, and publishing one (with an optional preview) to the
// workshop. Share and publish outcomes are reported on the debug console only.
#pragma once

#include <string>

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();

double Steam_RemoteStorage_IsCloudEnabledForApp();
double Steam_RemoteStorage_IsCloudEnabledForAccount();
double Steam_RemoteStorage_FilePersisted(const char* name);
double Steam_RemoteStorage_FileExists(const char* name);
double Steam_RemoteStorage_FileDelete(const char* name);
double Steam_RemoteStorage_FileSize(const char* name);
double Steam_RemoteStorage_GetQuotaTotal();
double Steam_RemoteStorage_GetQuotaFree();
// Writes length bytes of the data (at most its size); a failed write leaves the file as
// it was.
double Steam_RemoteStorage_FileWrite(const char* name, const char* data, int size, double length);
// Copies the local file (the save folder's before the bundle's) into the cloud.
double Steam_RemoteStorage_FileWriteFile(const char* cloudName, const char* localFile);
// The file's text (up to its first NUL); false when it cannot be read.
bool Steam_RemoteStorage_FileRead(const char* name, std::string* text);
double Steam_RemoteStorage_FileShare(const char* name);
double Steam_RemoteStorage_PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                               const char* description);
