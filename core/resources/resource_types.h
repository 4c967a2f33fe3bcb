#pragma once
// The services that publish the browse entries of resources and texts, and
// make plain resources when a metadata file asks for a CResource.

void resStartResourceService(void);
void resStopResourceService(void);
void txtStartTextService(void);
void txtStopTextService(void);

// Registration of the resource types among the built-in types: the first
// registers "CResourceFile*", "CResourceCustomData*",
// "CDynamicContainer<CResource>" (those three not by name), "CResourceName",
// "CResourceFile" and "CResourceCustomData" (after "ZVPoint"), the second
// "CResource" (after "CSmartObject").
void resRegisterResourceFileTypes(void);
void resRegisterResourceType(void);
