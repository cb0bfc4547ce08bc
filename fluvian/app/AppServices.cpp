// The program's one set of services. Every program and test that runs the windows links
// this instance; the program binds it once at start (BindServices).
#include "fluvian/services/Services.h"

Services& AppServices() {
  static Services services;
  return services;
}
