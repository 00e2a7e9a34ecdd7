// Purchased content on disk: the archive a product's content arrives in, expanded into
// the product's folder of the save area, and the content list that records, per product,
// the files expanded for it. Used on the store's callback thread and, for reading the
// list, on the engine thread; the controller serialises them.
#pragma once

#include <string>
#include <vector>

struct SInAppPurchasedFileDetails;

// Expands the archive into the folder dataFolder/localPath. Nothing lands outside it,
// and nothing at all lands unless every file of the archive was expanded: an archive
// that is not one, that names an entry outside its folder or whose entries cannot all be
// written is refused, with the reason in *why. On success *names holds the archive's
// entry names (at most 128, as recorded by the expansion).
bool ExpandContent(const std::string& dataFolder, const std::string& localPath, const std::string& archive,
                   std::vector<std::string>* names, std::string* why);

// The content list: a JSON object mapping a product id to the paths of its files, each
// the product's folder, a slash and an entry name.
class ContentList {
public:
    explicit ContentList(std::string path) : m_Path(std::move(path)) {}
    // Replaces the product's paths; false, with a console line, when the list cannot be
    // written.
    bool Store(const std::string& productId, const std::string& localPath, const std::vector<std::string>& names);
    // Fills up to max records in the list's order; their number (0 without a list).
    int Retrieve(SInAppPurchasedFileDetails* records, int max) const;

private:
    std::string m_Path;
};
