// The online-service family of built-ins. For now the rows this runner has: the digests
// at their place in the family's list; the service, achievement and system-query rows
// join the list around them in their order.
#pragma once

void InitKavoFunctions();
