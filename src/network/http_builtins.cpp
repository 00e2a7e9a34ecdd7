// http_get and http_post_string: each starts a request and returns its id at once; the
// answer arrives later as event (other, 62). Only "http://" and "https://" addresses
// are taken, written exactly so; anything else gives -1 and no request. And the
// downloads of sprite_add's addresses.
#include "network/http_builtins.h"

#include "gamedata/sprite.h"
#include "network/http_request.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

template <bool Post>
void StartRequest(RValue& result, int argc, RValue* args)
{
    Result_Real(result, -1);
    const char* url = Arg_IsText(argc, args, 0) ? Arg_Text(argc, args, 0) : nullptr;
    if (!HTTP_IsAddress(url)) return;
    const int id = HTTP_PeekNextId();
    if (Post)
        LoadSave::HTTP_Post(url, Arg_TextOrEmpty(argc, args, 1), HttpPostAsync, nullptr, nullptr);
    else
        LoadSave::HTTP_Get(url, -1, HttpPostAsync, nullptr, nullptr);
    Result_Real(result, id);
}

BUILTIN(F_HTTP_Get) { StartRequest<false>(result, argc, args); }

BUILTIN(F_HTTP_Post_String) { StartRequest<true>(result, argc, args); }

const FunctionEntry kHttpFunctions[] = {
    {"http_post_string", F_HTTP_Post_String, 2},
    {"http_get", F_HTTP_Get, 1},
};

// A sprite download's completion and cleanup: a failed transfer brings no image.
int SpriteDownloaded(HTTP_REQ_CONTEXT* record, void* userData, int* mapOut)
{
    const bool arrived = !record->m_Failed && record->m_pData && record->m_Length > 0;
    return ASYNCFunc_SpriteAdd(record->m_pURL, *static_cast<SpriteDownload*>(userData),
                               arrived ? record->m_pData : nullptr, arrived ? record->m_Length - 1 : 0, mapOut);
}

void SpriteDownloadDone(HTTP_REQ_CONTEXT* record) { delete static_cast<SpriteDownload*>(record->m_pUserData); }

void DownloadSprite(const char* url, const SpriteDownload& request)
{
    LoadSave::HTTP_Get(url, 5, SpriteDownloaded, SpriteDownloadDone, new SpriteDownload(request));
}

}  // namespace

void InitHttpFunctions()
{
    Function_Add_Table(kHttpFunctions);
    Sprite_SetDownloadHook(DownloadSprite);
}
