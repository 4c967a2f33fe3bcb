#pragma once
// The services that publish the browse entries of resources and texts, and
// make plain resources when a metadata file asks for a CResource.

void resStartResourceService(void);
void resStopResourceService(void);
void txtStartTextService(void);
void txtStopTextService(void);
