// The toolkit's application object behind the class library's TApplication.
#pragma once

// Creates the toolkit's application object once (later calls do nothing). argc and argv must
// outlive it, as the toolkit requires.
void vclCreateToolkitApplication(int& argc, char** argv);
bool vclToolkitApplicationExists();
